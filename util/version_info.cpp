/*
 * Finds a version string in an executable by walking its ELF section table to the embedded version
 * section and looking up keys in that block. VersionInfoValue presents an open file, and
 * VersionInfoValueOfImage bytes in memory, as a ByteSource; both go through versionValue. There
 * findVersionSection copies the section out, a first blockValue lookup gives the translation, and
 * a second uses the key built from it. A malformed structure ends in an empty text, not in an
 * exception of its own. On Windows an empty result leads on to the system's resource functions.
 */
#include "util/version_info.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#endif

#include "util/file_io.h"
#include "util/utf.h"
#include "util/version_block.h"

namespace {

// Limits against malformed files: no real executable comes near them.
constexpr uint64_t kMaxSections = 1u << 20;
constexpr uint64_t kMaxNameTable = 1u << 24;
constexpr uint64_t kMaxBlock = 1u << 20;

constexpr uint32_t kNoBitsSection = 8;      // SHT_NOBITS: occupies no bytes in the file
constexpr uint16_t kExtendedIndex = 0xFFFF; // SHN_XINDEX: the real index is in section 0

/// Random access to the bytes of a file; every read is checked against its size.
class ByteSource {
public:
    virtual ~ByteSource() = default;
    virtual uint64_t size() const = 0;
    /// False when [offset, offset + length) is not wholly inside the file or cannot be read.
    virtual bool read(uint64_t offset, size_t length, unsigned char* out) const = 0;

protected:
    bool inside(uint64_t offset, uint64_t length) const {
        // Compares by subtraction, because offset + length could wrap around for values taken from
        // a damaged header. The first test keeps the subtraction from wrapping.
        return offset <= size() && length <= size() - offset;
    }
};

// Holds only a view, so the bytes must outlive the source.
class MemorySource final : public ByteSource {
public:
    explicit MemorySource(std::string_view bytes) : m_bytes(bytes) {}
    uint64_t size() const override { return m_bytes.size(); }
    bool read(uint64_t offset, size_t length, unsigned char* out) const override {
        if (!inside(offset, length)) {
            return false;
        }
        // With no bytes to copy, either pointer may be null, which memcpy does not allow even for
        // a length of zero.
        if (length > 0) {
            std::memcpy(out, m_bytes.data() + offset, length);
        }
        return true;
    }

private:
    std::string_view m_bytes;
};

// Borrows the descriptor: whoever opened it closes it, after the last read. The size is the one
// given at construction.
class FileSource final : public ByteSource {
public:
    FileSource(int fd, uint64_t size) : m_fd(fd), m_size(size) {}
    uint64_t size() const override { return m_size; }
    bool read(uint64_t offset, size_t length, unsigned char* out) const override {
        if (!inside(offset, length)) {
            return false;
        }
        size_t done = 0;
        // One call may deliver fewer bytes than asked, so reading goes on from where it stopped. A
        // result of zero, as when the file has shrunk since its size was taken, fails the whole
        // read.
        while (done < length) {
            const int64_t got = util::ReadAt(m_fd, out + done, length - done, static_cast<int64_t>(offset + done));
            if (got <= 0) {
                return false;
            }
            done += static_cast<size_t>(got);
        }
        return true;
    }

private:
    int m_fd;
    uint64_t m_size;
};

/// Reads fields of the file's byte order from a header held in memory.
class FieldReader {
public:
    // Keeps a reference to bytes, which must outlive the reader. get checks no bounds: callers
    // read a whole header first, as long as the layout says.
    FieldReader(const std::vector<unsigned char>& bytes, bool bigEndian)
        : m_bytes(bytes), m_bigEndian(bigEndian) {}

    uint64_t get(size_t offset, size_t width) const {
        uint64_t value = 0;
        for (size_t i = 0; i < width; ++i) {
            // Takes the most significant byte first in either order. Little-endian 34 12 is read
            // from its end, 0x12 and then 0x34, giving 0x1234.
            const unsigned char byte = m_bytes[offset + (m_bigEndian ? i : width - 1 - i)];
            value = (value << 8) | byte;
        }
        return value;
    }

private:
    const std::vector<unsigned char>& m_bytes;
    bool m_bigEndian;
};

struct SectionHeader {
    uint32_t name = 0;
    uint32_t type = 0;
    uint64_t offset = 0;
    uint64_t size = 0;
    uint32_t link = 0;
};

/// Field positions of the ELF header and of a section header, by file class.
struct ElfLayout {
    size_t headerSize;
    // Width of offset and size fields, and so also the distance from sh_offset to sh_size.
    size_t addressWidth;
    size_t sectionTableOffset; // e_shoff
    size_t sectionEntrySize;   // e_shentsize; e_shnum and e_shstrndx follow
    // The part of an entry that is read. A file may use larger entries, since steps through the
    // table go by its own entry size.
    size_t minSectionEntry;
    size_t sectionOffset; // sh_offset; sh_size follows
    size_t sectionLink;   // sh_link
};

constexpr ElfLayout kElf32{52, 4, 0x20, 0x2E, 40, 0x10, 0x18};
constexpr ElfLayout kElf64{64, 8, 0x28, 0x3A, 64, 0x18, 0x28};

std::optional<std::vector<unsigned char>> readBytes(const ByteSource& source, uint64_t offset,
                                                    uint64_t length) {
    // Tested before the allocation, so a damaged length never asks for more memory than the file
    // has bytes.
    if (length > source.size()) {
        return std::nullopt;
    }
    std::vector<unsigned char> bytes(static_cast<size_t>(length));
    if (!source.read(offset, bytes.size(), bytes.data())) {
        return std::nullopt;
    }
    return bytes;
}

/// The contents of the version section, or nothing when the file has none.
std::optional<std::vector<unsigned char>> findVersionSection(const ByteSource& source) {
    std::vector<unsigned char> ident(16);
    if (!source.read(0, ident.size(), ident.data()) || ident[0] != 0x7F || ident[1] != 'E' ||
        ident[2] != 'L' || ident[3] != 'F') {
        return std::nullopt;
    }
    // Byte 4 is the file class, 1 for 32 bits and 2 for 64; byte 5 is the byte order, 1 for
    // little-endian and 2 for big-endian.
    if ((ident[4] != 1 && ident[4] != 2) || (ident[5] != 1 && ident[5] != 2)) {
        return std::nullopt;
    }
    const ElfLayout& layout = ident[4] == 1 ? kElf32 : kElf64;
    const bool bigEndian = ident[5] == 2;

    const auto header = readBytes(source, 0, layout.headerSize);
    if (!header) {
        return std::nullopt;
    }
    const FieldReader headerFields(*header, bigEndian);
    const uint64_t tableOffset = headerFields.get(layout.sectionTableOffset, layout.addressWidth);
    const uint64_t entrySize = headerFields.get(layout.sectionEntrySize, 2);
    uint64_t sectionCount = headerFields.get(layout.sectionEntrySize + 2, 2);
    uint64_t nameTableIndex = headerFields.get(layout.sectionEntrySize + 4, 2);
    // A table offset of zero means the file has no section table. An entry shorter than the layout
    // needs would make the fields read run into the next entry.
    if (tableOffset == 0 || entrySize < layout.minSectionEntry) {
        return std::nullopt;
    }

    const auto readSection = [&](uint64_t index) -> std::optional<SectionHeader> {
        // Relies on readBytes to refuse an entry outside the file. Index 0 may be read before the
        // table's extent is checked; other indexes only after it.
        const auto bytes = readBytes(source, tableOffset + index * entrySize, layout.minSectionEntry);
        if (!bytes) {
            return std::nullopt;
        }
        const FieldReader fields(*bytes, bigEndian);
        SectionHeader section;
        section.name = static_cast<uint32_t>(fields.get(0, 4));
        section.type = static_cast<uint32_t>(fields.get(4, 4));
        section.offset = fields.get(layout.sectionOffset, layout.addressWidth);
        section.size = fields.get(layout.sectionOffset + layout.addressWidth, layout.addressWidth);
        section.link = static_cast<uint32_t>(fields.get(layout.sectionLink, 4));
        return section;
    };

    // Many sections: the counts live in the first section header instead.
    if (sectionCount == 0 || nameTableIndex == kExtendedIndex) {
        const auto first = readSection(0);
        if (!first) {
            return std::nullopt;
        }
        // Each field is replaced only if its own marker is set: a count of 0 is taken from
        // sh_size, a name table index of 0xFFFF from sh_link.
        if (sectionCount == 0) {
            sectionCount = first->size;
        }
        if (nameTableIndex == kExtendedIndex) {
            nameTableIndex = first->link;
        }
    }
    // The count is limited before it is multiplied: at most 2^20 entries of at most 65535 bytes
    // stay below 2^36, so the product cannot wrap. Afterwards the whole table is known to lie
    // inside the file.
    if (sectionCount == 0 || sectionCount > kMaxSections || nameTableIndex >= sectionCount ||
        tableOffset > source.size() || sectionCount * entrySize > source.size() - tableOffset) {
        return std::nullopt;
    }

    const auto nameSection = readSection(nameTableIndex);
    if (!nameSection || nameSection->type == kNoBitsSection || nameSection->size > kMaxNameTable) {
        return std::nullopt;
    }
    // Section headers hold only an offset into this table, so it is loaded once and the loop below
    // compares names in memory.
    const auto names = readBytes(source, nameSection->offset, nameSection->size);
    if (!names) {
        return std::nullopt;
    }
    const std::string_view wanted = kVersionSectionName;
    for (uint64_t index = 0; index < sectionCount; ++index) {
        const auto section = readSection(index);
        if (!section) {
            return std::nullopt;
        }
        // The name must end with its terminator inside the table.
        if (section->name >= names->size() || names->size() - section->name <= wanted.size() ||
            std::memcmp(names->data() + section->name, wanted.data(), wanted.size()) != 0 ||
            (*names)[section->name + wanted.size()] != 0) {
            continue;
        }
        // The first section of that name decides: if it has no bytes in the file or is over the
        // limit, the search ends without a result.
        if (section->type == kNoBitsSection || section->size > kMaxBlock) {
            return std::nullopt;
        }
        return readBytes(source, section->offset, section->size);
    }
    return std::nullopt;
}

/// The value stored under key in the block; nothing when the key is missing or the block
/// is malformed before it.
std::optional<std::string_view> blockValue(const std::vector<unsigned char>& block, std::string_view key) {
    size_t at = 0;
    // at never passes the end, so the subtraction cannot wrap. Fewer than four bytes left over
    // cannot hold the two lengths and end the search.
    while (block.size() - at >= 4) {
        // The bytes 17 00 04 00 mean a key of 23 characters, as "VarFileInfo\Translation" has, and
        // a value of 4 bytes. The next entry then starts 4 + 27 = 31 bytes after this one.
        const size_t keyLength = block[at] | (block[at + 1] << 8);
        const size_t valueLength = block[at + 2] | (block[at + 3] << 8);
        at += 4;
        // The key is checked first, so that the room left for the value can be computed without
        // wrapping.
        if (keyLength > block.size() - at || valueLength > block.size() - at - keyLength) {
            return std::nullopt;
        }
        const auto* bytes = reinterpret_cast<const char*>(block.data() + at);
        if (std::string_view(bytes, keyLength) == key) {
            return std::string_view(bytes + keyLength, valueLength);
        }
        at += keyLength + valueLength;
    }
    return std::nullopt;
}

std::string versionValue(const ByteSource& source, const std::string& key) {
    const auto block = findVersionSection(source);
    if (!block) {
        return {};
    }
    const auto translation = blockValue(*block, "VarFileInfo\\Translation");
    // The two words read below take four bytes; further translations after the first are ignored.
    if (!translation || translation->size() < 4) {
        return {};
    }
    const auto word = [&](size_t offset) {
        // The cast to unsigned char comes first because char may be signed: a byte such as 0xB0
        // would otherwise spread its sign over the upper bits.
        return static_cast<unsigned>(static_cast<unsigned char>((*translation)[offset])) |
               static_cast<unsigned>(static_cast<unsigned char>((*translation)[offset + 1])) << 8;
    };
    char language[9];
    // The bytes 09 04 B0 04 give the words 0x0409 and 0x04B0 and the text "040904B0". Each word
    // fits four digits, so eight and the closing zero fill the array exactly.
    std::snprintf(language, sizeof language, "%04X%04X", word(0), word(2));
    const auto value = blockValue(*block, "StringFileInfo\\" + std::string(language) + "\\" + key);
    // Copied into a string because the view points into block, which ends with this function.
    return value ? std::string(*value) : std::string();
}

} // namespace

#ifdef _WIN32
namespace {

/// The value from the file's VERSIONINFO resource, read by the system.
std::string resourceValue(const std::string& path, const std::string& key) {
    const std::u16string units = utf8ToUtf16(path);
    // wchar_t has 16 bits on Windows, so the UTF-16 units carry over one for one, surrogate pairs
    // included.
    const std::wstring file(units.begin(), units.end());
    DWORD ignored = 0;
    const DWORD size = ::GetFileVersionInfoSizeW(file.c_str(), &ignored);
    if (size == 0) {
        return {};
    }
    std::vector<unsigned char> block(size);
    if (!::GetFileVersionInfoW(file.c_str(), 0, size, block.data())) {
        return {};
    }
    void* translation = nullptr;
    UINT length = 0;
    // The translation and the text below are pointers into block, not copies, so block has to live
    // until the value has been converted.
    if (!::VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation", &translation, &length) || length < 4) {
        return {};
    }
    const auto* words = static_cast<const WORD*>(translation);
    char language[9];
    std::snprintf(language, sizeof language, "%04X%04X", words[0], words[1]);
    // Unlike the keys of the embedded block, the paths given to VerQueryValueW start with a
    // backslash.
    const std::u16string name = utf8ToUtf16("\\StringFileInfo\\" + std::string(language) + "\\" + key);
    void* text = nullptr;
    if (!::VerQueryValueW(block.data(), reinterpret_cast<const wchar_t*>(name.c_str()), &text, &length) || length == 0) {
        return {};
    }
    // The length counts the closing zero.
    const auto* chars = static_cast<const char16_t*>(text);
    std::u16string_view value(chars, length);
    // Cuts at the first zero, so neither the terminator nor padding after it gets into the result.
    if (const size_t end = value.find(u'\0'); end != std::u16string_view::npos) {
        value = value.substr(0, end);
    }
    return utf16ToUtf8(value);
}

} // namespace
#endif

std::string VersionInfoValue(const std::string& path, const std::string& key) {
    const int fd = util::OpenFile(path, O_RDONLY);
    if (fd < 0) {
        return {};
    }
    util::FileStatus info;
    std::string value;
    // Anything but a regular file is left unread and value stays empty. The FileSource is a
    // temporary that is gone before the descriptor is closed.
    if (util::StatusOf(fd, info) && info.regular) {
        value = versionValue(FileSource(fd, static_cast<uint64_t>(info.size)), key);
    }
    util::CloseFile(fd);
#ifdef _WIN32
    // A Windows executable carries its block as a resource.
    if (value.empty()) {
        value = resourceValue(path, key);
    }
#endif
    return value;
}

std::string ExePath() {
#ifdef _WIN32
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) {
            return {};
        }
        // A path that does not fit is cut and reported with the full buffer size, so only a
        // smaller length proves it complete. Otherwise the buffer doubles, from 260 to 520 and so
        // on, and the call is repeated.
        if (length < path.size()) {
            path.resize(length);
            return utf16ToUtf8(std::u16string(path.begin(), path.end()));
        }
        path.resize(path.size() * 2);
    }
#else
    // A link kept by the kernel: each process that opens it gets its own executable, so the path
    // must be used within this process.
    return "/proc/self/exe";
#endif
}

std::string VersionInfoValueOfImage(std::string_view image, const std::string& key) {
    return versionValue(MemorySource(image), key);
}

std::string ExeFileVersion() {
    // Keeps the block linked in: nothing else refers to it.
    static const unsigned char* const block = versionBlockAnchor();
    (void)block;
    // The version is read from the executable file through ExePath, not through the pointer above.
    return VersionInfoValue(ExePath(), "FileVersion");
}
