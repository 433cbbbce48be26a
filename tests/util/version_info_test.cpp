/*
 * Checks version lookup against three kinds of input: the running test executable, small ELF
 * images built in memory, and files written to a temporary folder. ElfImage::make lays out a valid
 * image around a block of version entries, and the damage cases then overwrite single fields of it
 * through the same offset helpers and put. The rule under test is that a lookup either finds the
 * value of the first translation or gives an empty string, whatever is wrong with the input.
 */
#include "util/version_info.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

const std::string kTranslationKey = "VarFileInfo\\Translation";

std::string readFile(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// An entry is two 16-bit lengths, low byte first, then the key and value bytes without
// terminators. The 23-byte translation key with a 4-byte value therefore starts with 17 00 04 00.
// The lengths stay little-endian even in big-endian images.
std::string blockEntry(const std::string& key, const std::string& value) {
    std::string entry;
    for (const size_t length : {key.size(), value.size()}) {
        entry += static_cast<char>(length & 0xFF);
        entry += static_cast<char>(length >> 8);
    }
    return entry + key + value;
}

/// A minimal ELF file: header, name table, version section, then the section headers
/// (null, ".shstrtab", ".cesurix_version").
struct ElfImage {
    bool is64;
    bool bigEndian;
    std::string bytes;
    // File offset of the section headers. The per-section field helpers add to it, so they give
    // usable positions only once make has set it.
    size_t sectionTable = 0;

    size_t entrySize() const { return is64 ? 64 : 40; }
    size_t shoffField() const { return is64 ? 0x28 : 0x20; }
    size_t shnumField() const { return is64 ? 0x3C : 0x30; }
    // The header ends with three 16-bit fields in a row: section entry size, section count, name
    // table index. This is why the entry size is reached elsewhere as shnumField() - 2.
    size_t shstrndxField() const { return shnumField() + 2; }
    // Takes both offsets because the 32-bit and 64-bit section headers place their fields
    // differently. The size of section 2 in a 64-bit image lies at sectionTable + 2 * 64 + 0x20.
    size_t sectionField(size_t index, size_t field32, size_t field64) const {
        return sectionTable + index * entrySize() + (is64 ? field64 : field32);
    }
    size_t nameField(size_t index) const { return sectionField(index, 0, 0); }
    size_t offsetField(size_t index) const { return sectionField(index, 0x10, 0x18); }
    size_t sizeField(size_t index) const { return sectionField(index, 0x14, 0x20); }
    size_t width() const { return is64 ? 8 : 4; }

    // Writes the low `width` bytes of value in the image's byte order, growing the image if
    // needed. The value 3 at width 2 becomes 00 03 in a big-endian image and 03 00 in a
    // little-endian one. Higher bits are dropped, so ~0ull at width 4 stores 0xFFFFFFFF, which
    // lets the damage cases use one constant for both classes.
    void put(size_t at, size_t width, uint64_t value) {
        if (bytes.size() < at + width) {
            bytes.resize(at + width);
        }
        for (size_t i = 0; i < width; ++i) {
            const size_t shift = 8 * (bigEndian ? width - 1 - i : i);
            bytes[at + i] = static_cast<char>((value >> shift) & 0xFF);
        }
    }

    static ElfImage make(bool is64, bool bigEndian, const std::string& block,
                         const std::string& sectionName = ".cesurix_version") {
        ElfImage image{is64, bigEndian, {}, 0};
        const size_t headerSize = is64 ? 64 : 52;
        image.bytes.assign(headerSize, '\0');
        // The magic is split into two literals because E is a hex digit and would otherwise be
        // read as part of the \x7f escape.
        image.bytes.replace(0, 4,
                            "\x7f"
                            "ELF");
        image.bytes[4] = is64 ? 2 : 1;
        image.bytes[5] = bigEndian ? 2 : 1;
        image.bytes[6] = 1;

        // The explicit length 11 keeps the embedded zero bytes: one leading, nine characters of
        // ".shstrtab", one closing. So ".shstrtab" starts at offset 1 and the version section's
        // name at 11, the numbers used in the section list below.
        const std::string names = std::string("\0.shstrtab\0", 11) + sectionName + '\0';
        const size_t namesAt = image.bytes.size();
        image.bytes += names;
        const size_t blockAt = image.bytes.size();
        image.bytes += block;
        // Rounds up to a multiple of 8, so 150 becomes 152, to align the section headers.
        image.sectionTable = (image.bytes.size() + 7) / 8 * 8;
        image.bytes.resize(image.sectionTable + 3 * image.entrySize());

        image.put(image.shoffField(), image.width(), image.sectionTable);
        image.put(image.shnumField() - 2, 2, image.entrySize());
        image.put(image.shnumField(), 2, 3);
        image.put(image.shstrndxField(), 2, 1);
        // Type 3 is a string table and type 1 plain program data. The order matters: the name
        // table must stay at index 1, which the header field written just above refers to.
        const struct {
            uint64_t name, type, offset, size;
        } sections[] = {{0, 0, 0, 0}, {1, 3, namesAt, names.size()}, {11, 1, blockAt, block.size()}};
        for (size_t i = 0; i < 3; ++i) {
            image.put(image.nameField(i), 4, sections[i].name);
            image.put(image.nameField(i) + 4, 4, sections[i].type);
            image.put(image.offsetField(i), image.width(), sections[i].offset);
            image.put(image.sizeField(i), image.width(), sections[i].size);
        }
        return image;
    }
};

// The translation value holds two little-endian 16-bit words, 0x0409 and 0x04B0. Written as hex
// digits they give the 040904B0 in the key of the second entry, which is how the two entries
// belong together.
const std::string kEnglishBlock = blockEntry(kTranslationKey, std::string("\x09\x04\xB0\x04", 4)) +
                                  blockEntry("StringFileInfo\\040904B0\\FileVersion", "2.3.4.5");

TEST(VersionInfoTest, TheBuildEmbedsTheProjectVersionInTheExecutable) {
    EXPECT_EQ(ExeFileVersion(), CESURIX_PROJECT_VERSION);
    EXPECT_EQ(VersionInfoValue(ExePath(), "FileVersion"), CESURIX_PROJECT_VERSION);
    EXPECT_EQ(VersionInfoValue(ExePath(), "ProductName"), "Cesurix");
    EXPECT_EQ(VersionInfoValue(ExePath(), "NoSuchKey"), "");
}

// The same block goes into all four images, so only the ELF structure around it changes its
// layout.
TEST(VersionInfoTest, ReadsEveryElfClassAndByteOrder) {
    for (const bool is64 : {false, true}) {
        for (const bool bigEndian : {false, true}) {
            SCOPED_TRACE(testing::Message() << (is64 ? "64" : "32") << (bigEndian ? " big" : " little"));
            const ElfImage image = ElfImage::make(is64, bigEndian, kEnglishBlock);
            EXPECT_EQ(VersionInfoValueOfImage(image.bytes, "FileVersion"), "2.3.4.5");
        }
    }
}

// The English text comes first in the block while the first translation pair names 041304E4, so
// the answer "dutch" shows that the pair decides and not the order of the entries. Without a
// translation entry no string table is chosen, even if there is just one.
TEST(VersionInfoTest, TakesTheStringTableOfTheFirstTranslation) {
    const std::string block =
        blockEntry("StringFileInfo\\040904B0\\FileVersion", "english") +
        blockEntry(kTranslationKey, std::string("\x13\x04\xE4\x04\x09\x04\xB0\x04", 8)) +
        blockEntry("StringFileInfo\\041304E4\\FileVersion", "dutch");
    EXPECT_EQ(VersionInfoValueOfImage(ElfImage::make(true, false, block).bytes, "FileVersion"), "dutch");
    const std::string withoutTranslation = blockEntry("StringFileInfo\\040904B0\\FileVersion", "english");
    EXPECT_EQ(VersionInfoValueOfImage(ElfImage::make(true, false, withoutTranslation).bytes, "FileVersion"),
              "");
}

TEST(VersionInfoTest, MalformedFilesGiveAnEmptyText) {
    using Damage = std::function<void(ElfImage&)>;
    // Some values depend on the layout made above. The name table is 11 + 16 + 1 = 28 bytes long,
    // so a size of 27 cuts off just the last terminator. The byte four places before "Var" is the
    // low byte of the first key length, and 0x7F makes that key 127 bytes long in a block of 77.
    // The section headers end the image, so dropping one byte truncates the last of them.
    const struct {
        const char* what;
        Damage damage;
    } cases[] = {
        {"another section name",
         [](ElfImage& image) { image.bytes[image.bytes.find(".cesurix_version") + 1] = 'C'; }},
        {"not ELF", [](ElfImage& image) { image.bytes[1] = 'X'; }},
        {"unknown class", [](ElfImage& image) { image.bytes[4] = 3; }},
        {"section table beyond the end",
         [](ElfImage& image) { image.put(image.shoffField(), image.width(), ~0ull - 8); }},
        {"too many sections", [](ElfImage& image) { image.put(image.shnumField(), 2, 0xFFF0); }},
        {"short section entries", [](ElfImage& image) { image.put(image.shnumField() - 2, 2, 8); }},
        {"name table index outside", [](ElfImage& image) { image.put(image.shstrndxField(), 2, 7); }},
        {"name outside the table", [](ElfImage& image) { image.put(image.nameField(2), 4, 0xFFFFFFF0); }},
        {"name without terminator",
         [](ElfImage& image) { image.put(image.sizeField(1), image.width(), 27); }},
        {"section beyond the end",
         [](ElfImage& image) { image.put(image.sizeField(2), image.width(), ~0ull / 2); }},
        {"section offset beyond the end",
         [](ElfImage& image) { image.put(image.offsetField(2), image.width(), ~0ull); }},
        {"entry longer than the block",
         [](ElfImage& image) { image.bytes[image.bytes.find("Var") - 4] = '\x7F'; }},
        {"truncated in the section table",
         [](ElfImage& image) { image.bytes.resize(image.bytes.size() - 1); }},
        {"truncated in the header", [](ElfImage& image) { image.bytes.resize(30); }},
    };
    for (const bool is64 : {false, true}) {
        for (const auto& item : cases) {
            SCOPED_TRACE(testing::Message() << item.what << (is64 ? " (64)" : " (32)"));
            // A fresh image for each case, so that damages do not add up and an empty answer comes
            // from this one alone.
            ElfImage image = ElfImage::make(is64, false, kEnglishBlock);
            item.damage(image);
            EXPECT_EQ(VersionInfoValueOfImage(image.bytes, "FileVersion"), "");
        }
    }
}

TEST(VersionInfoTest, FilesWithoutVersionGiveAnEmptyText) {
    const fs::path dir = fs::temp_directory_path() / ("cesurix-version-" + std::to_string(std::random_device()()));
    fs::create_directories(dir);
    const std::string self = readFile(ExePath());
    // Makes sure that the first 4096 bytes are a real truncation and not the whole executable.
    ASSERT_GT(self.size(), 4096u);
    // The temporary stream is closed at the end of its statement, so the file is complete when its
    // path is returned.
    const auto writeFile = [&](const std::string& name, const std::string& bytes) {
        std::ofstream((dir / name).string(), std::ios::binary) << bytes;
        return (dir / name).string();
    };
    struct Case {
        const char* what;
        std::string path;
    };
    std::vector<Case> cases = {
        {"missing file", (dir / "missing").string()},
        {"folder", dir.string()},
        {"empty file", writeFile("empty", "")},
        {"text file", writeFile("text.txt", "FileVersion 1.2.3\n.cesurix_version\n")},
        {"first page of the executable", writeFile("head", self.substr(0, 4096))},
    };
#ifndef _WIN32
    // Windows reads its resource wherever it lies: losing the debug sections at the end of the
    // file does not lose the version.
    cases.push_back({"half of the executable", writeFile("half", self.substr(0, self.size() / 2))});
    cases.push_back({"executable without its last byte", writeFile("cut", self.substr(0, self.size() - 1))});
#endif
    for (const auto& item : cases) {
        SCOPED_TRACE(item.what);
        EXPECT_EQ(VersionInfoValue(item.path, "FileVersion"), "");
    }
    // The counter-check: an intact copy in the same folder still gives the version, so the empty
    // answers come from the contents and not from the place.
    EXPECT_EQ(VersionInfoValue(writeFile("copy", self), "FileVersion"), CESURIX_PROJECT_VERSION);
    fs::remove_all(dir);
}

} // namespace
