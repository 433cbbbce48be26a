#include "core/list_files.h"

#include <bit>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <memory>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/decimal.h"
#include "core/ordering.h"
#include "core/ports.h"
#include "core/program_state.h"
#include "core/text.h"
#include "core/word_list.h"

namespace {

// Larger than any list a book can give; a bigger file is refused rather than read whole.
constexpr off_t kMaxWorkFileBytes = off_t{1} << 30;

std::string reasonOf(int error) {
    return std::strerror(error);
}

[[noreturn]] void failWrite(const std::string& path, int error) {
    throw ListFileError("Cannot write \"" + path + "\": " + reasonOf(error));
}

bool writeAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

mode_t newFileMode(const std::string& path) {
    struct stat existing {};
    if (::stat(path.c_str(), &existing) == 0 && S_ISREG(existing.st_mode))
        return existing.st_mode & 07777;
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

// Writes under a temporary name in the same folder, then renames over the target, so the
// target is either the old file or the complete new one.
void replaceFile(const std::string& path, const std::u16string& text) {
    const size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    std::string temporary = folder + "." + name + ".XXXXXX";
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0)
        failWrite(path, errno);

    static constexpr char16_t kBom = 0xFEFF;
    std::u16string bytesOrder;
    const std::u16string* body = &text;
    if constexpr (std::endian::native == std::endian::big) {
        bytesOrder = text;
        for (char16_t& unit : bytesOrder)
            unit = static_cast<char16_t>((unit << 8) | (unit >> 8));
        body = &bytesOrder;
    }
    const char16_t bom = std::endian::native == std::endian::big ? char16_t(0xFFFE) : kBom;
    const bool written = ::fchmod(fd, newFileMode(path)) == 0 &&
                         writeAll(fd, reinterpret_cast<const char*>(&bom), sizeof bom) &&
                         writeAll(fd, reinterpret_cast<const char*>(body->data()),
                                  body->size() * sizeof(char16_t)) &&
                         ::fsync(fd) == 0;
    const int writeError = errno;
    const bool closed = ::close(fd) == 0;
    if (!written || !closed) {
        const int error = written ? errno : writeError;
        ::unlink(temporary.c_str());
        failWrite(path, error);
    }
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
        const int error = errno;
        ::unlink(temporary.c_str());
        failWrite(path, error);
    }
}

void appendAscii(std::u16string& out, std::string_view text) {
    out.append(text.begin(), text.end());
}

void appendNumber(std::u16string& out, int32_t value) {
    char digits[16];
    const auto result = std::to_chars(digits, digits + sizeof digits, value);
    out.append(digits, result.ptr);
}

void appendPage(std::u16string& out, std::string_view page) {
    for (const char c : page)
        if (static_cast<unsigned char>(c) >= 0x80) {
            out += utf8ToUtf16(page);
            return;
        }
    appendAscii(out, page);
}

const hyphenrec* firstRecord(const TMyStringList& list, int index) {
    const Treclist* occurrences = list.occurrences(index);
    return occurrences && occurrences->count() > 0 ? occurrences->record(0) : nullptr;
}

constexpr std::u16string_view kLineEnd = u"\r\n";

std::u16string workFileText(const TMyStringList& list) {
    std::u16string out;
    out.reserve(static_cast<size_t>(list.count()) * 48);
    for (int i = 0; i < list.count(); ++i) {
        const hyphenrec* rec = firstRecord(list, i);
        if (!rec)
            continue;
        out += list.word(i);
        out += kLineEnd;
        for (const int32_t field : {rec->story, rec->line, rec->footnote, rec->footnoteonpage,
                                    rec->table, rec->cell}) {
            appendNumber(out, field);
            out += u':';
        }
        appendPage(out, rec->page);
        for (const int32_t field : {rec->pageline, rec->bookdoc}) {
            out += u':';
            appendNumber(out, field);
        }
        out += u':';
        appendNumber(out, rec->inlineframe);
        out += kLineEnd;
    }
    return out;
}

void appendPageAndLine(std::u16string& out, const hyphenrec& rec) {
    out += u"p.";
    appendPage(out, rec.page);
    out += u" l.";
    appendNumber(out, rec.pageline);
}

std::u16string perPageText(const TMyStringList& list) {
    std::u16string out;
    out.reserve(static_cast<size_t>(list.count()) * 32);
    for (int i = 0; i < list.count(); ++i) {
        const hyphenrec* rec = firstRecord(list, i);
        if (!rec)
            continue;
        appendPageAndLine(out, *rec);
        if (rec->footnote != -1) {
            out += u"; fn.";
            appendNumber(out, rec->footnoteonpage);
            out += u" l.";
            appendNumber(out, rec->line);
        }
        if (rec->inlineframe != -1)
            out += u" (in inlinr)";
        out += u'\t';
        out += list.word(i);
        out += kLineEnd;
    }
    return out;
}

std::u16string alphabeticText(const TMyStringList& list) {
    size_t occurrenceCount = 0;
    for (int i = 0; i < list.count(); ++i)
        if (const Treclist* occurrences = list.occurrences(i))
            occurrenceCount += static_cast<size_t>(occurrences->count());
    std::u16string out;
    out.reserve(static_cast<size_t>(list.count()) * 16 + occurrenceCount * 16);
    for (int i = 0; i < list.count(); ++i) {
        out += list.word(i);
        const Treclist* occurrences = list.occurrences(i);
        bool first = true;
        for (int k = 0; occurrences && k < occurrences->count(); ++k) {
            const hyphenrec* rec = occurrences->record(k);
            if (!rec)
                continue;
            out += first ? u" " : u"; ";
            first = false;
            appendPageAndLine(out, *rec);
            if (rec->footnote != -1) {
                out += u" fn.";
                appendNumber(out, rec->footnoteonpage);
                out += u" l.";
                appendNumber(out, rec->line);
            }
        }
        out += kLineEnd;
    }
    return out;
}

std::u16string decodeText(std::string_view bytes) {
    std::u16string text;
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(bytes[i]); };
    if (bytes.size() >= 2 && (byte(0) == 0xFF && byte(1) == 0xFE)) {
        text.resize((bytes.size() - 2) / 2);
        for (size_t i = 0; i < text.size(); ++i)
            text[i] = static_cast<char16_t>(byte(2 + 2 * i) | (byte(3 + 2 * i) << 8));
    } else if (bytes.size() >= 2 && (byte(0) == 0xFE && byte(1) == 0xFF)) {
        text.resize((bytes.size() - 2) / 2);
        for (size_t i = 0; i < text.size(); ++i)
            text[i] = static_cast<char16_t>((byte(2 + 2 * i) << 8) | byte(3 + 2 * i));
    } else if (bytes.size() >= 3 && byte(0) == 0xEF && byte(1) == 0xBB && byte(2) == 0xBF) {
        text = utf8ToUtf16(bytes.substr(3));
    } else {
        // The system's 8-bit code page is UTF-8 here.
        text = utf8ToUtf16(bytes);
    }
    return text;
}

// Hands out the lines of a text one at a time; a line ends at CR LF, CR or LF.
class LineReader final {
public:
    explicit LineReader(std::u16string_view text) : m_text(text) {}

    bool next(std::u16string_view& line) {
        if (m_pos >= m_text.size())
            return false;
        size_t end = m_pos;
        while (end < m_text.size() && m_text[end] != u'\r' && m_text[end] != u'\n')
            ++end;
        line = m_text.substr(m_pos, end - m_pos);
        if (end + 1 < m_text.size() && m_text[end] == u'\r' && m_text[end + 1] == u'\n')
            ++end;
        m_pos = end + 1;
        return true;
    }

private:
    std::u16string_view m_text;
    size_t m_pos = 0;
};

std::u16string_view untilNul(std::u16string_view text) {
    return text.substr(0, text.find(u'\0'));
}

bool loadText(TMyStringList& list, std::u16string_view text) {
    LineReader lines(untilNul(text));
    std::u16string_view word;
    std::u16string_view recordLine;
    if (!lines.next(word))
        return true;
    hyphenrec rec;
    const bool hasSecond = lines.next(recordLine);
    if (!hasSecond || !ReadRecordLine(recordLine, rec)) {
        // Not a work file: a plain list, one entry per non-empty line.
        if (!word.empty())
            list.add(std::u16string(word));
        for (std::u16string_view line = recordLine; hasSecond; ) {
            if (!line.empty())
                list.add(std::u16string(line));
            if (!lines.next(line))
                break;
        }
        return true;
    }
    for (;;) {
        auto occurrences = std::make_unique<Treclist>();
        occurrences->add(std::make_unique<hyphenrec>(std::move(rec)));
        list.add(std::u16string(word), std::move(occurrences));
        if (!lines.next(word) || !lines.next(recordLine))
            return true;
        if (!ReadRecordLine(recordLine, rec))
            return false;
    }
}

// Reads the file's bytes into UTF-16 storage, so that a UTF-16LE file needs no second copy.
bool readWholeFile(const std::string& path, std::u16string& storage, size_t& byteCount) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat info {};
    bool ok = ::fstat(fd, &info) == 0 && info.st_size <= kMaxWorkFileBytes;
    byteCount = 0;
    size_t capacity = ok && S_ISREG(info.st_mode) ? static_cast<size_t>(info.st_size) + 1 : size_t{1} << 16;
    while (ok) {
        if (byteCount == capacity)
            capacity *= 2;
        storage.resize((capacity + 1) / 2);
        auto* bytes = reinterpret_cast<char*>(storage.data());
        const ssize_t got = ::read(fd, bytes + byteCount, capacity - byteCount);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0) {
            ok = got == 0;
            break;
        }
        byteCount += static_cast<size_t>(got);
        ok = byteCount <= static_cast<size_t>(kMaxWorkFileBytes);
    }
    ::close(fd);
    return ok;
}

bool endsWithIndd(std::string_view path) {
    const size_t slash = path.rfind('/');
    const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    const size_t dot = name.rfind('.');
    if (dot == std::string_view::npos)
        return false;
    const std::string_view extension = name.substr(dot);
    constexpr std::string_view kIndd = ".indd";
    if (extension.size() != kIndd.size())
        return false;
    for (size_t i = 0; i < kIndd.size(); ++i) {
        char c = extension[i];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (c != kIndd[i])
            return false;
    }
    return true;
}

} // namespace

void SaveWorkFile(const TMyStringList& list, const std::string& path) {
    replaceFile(path, workFileText(list));
}

void SavePerPage(const TMyStringList& list, const std::string& path) {
    replaceFile(path, perPageText(list));
}

void SaveAlphabetic(const TMyStringList& list, const std::string& path) {
    replaceFile(path, alphabeticText(list));
}

bool ReadRecordLine(std::u16string_view line, hyphenrec& rec) {
    int32_t leading[6];
    size_t pos = 0;
    for (int32_t& field : leading) {
        const size_t colon = line.find(u':', pos);
        if (colon == std::u16string_view::npos || !parseDecimal(line.substr(pos, colon - pos), field))
            return false;
        pos = colon + 1;
    }
    const std::u16string_view rest = line.substr(pos);
    int32_t trailing[3];
    size_t end = rest.size();
    for (int f = 2; f >= 0; --f) {
        const size_t colon = end == 0 ? std::u16string_view::npos : rest.rfind(u':', end - 1);
        if (colon == std::u16string_view::npos ||
            !parseDecimal(rest.substr(colon + 1, end - colon - 1), trailing[f]))
            return false;
        end = colon;
    }
    rec.story = leading[0];
    rec.line = leading[1];
    rec.footnote = leading[2];
    rec.footnoteonpage = leading[3];
    rec.table = leading[4];
    rec.cell = leading[5];
    rec.page = utf16ToUtf8(rest.substr(0, end));
    rec.pageline = trailing[0];
    rec.bookdoc = trailing[1];
    rec.inlineframe = trailing[2];
    return true;
}

bool LoadWorkFileBytes(TMyStringList& list, std::string_view bytes) {
    list.clear();
    try {
        return loadText(list, decodeText(bytes));
    } catch (const std::exception&) {
        return false;
    }
}

bool LoadWorkFile(TMyStringList& list, const std::string& path) {
    list.clear();
    try {
        std::u16string storage;
        size_t byteCount = 0;
        if (!readWholeFile(path, storage, byteCount))
            return false;
        const std::string_view bytes(reinterpret_cast<const char*>(storage.data()), byteCount);
        if constexpr (std::endian::native == std::endian::little) {
            if (byteCount >= 2 && bytes[0] == '\xFF' && bytes[1] == '\xFE')
                return loadText(list, std::u16string_view(storage).substr(1, (byteCount - 2) / 2));
        }
        return loadText(list, decodeText(bytes));
    } catch (const std::exception&) {
        return false;
    }
}

int ClassifyFirstLine(std::string_view line) {
    if (line.size() >= 2 && static_cast<unsigned char>(line[0]) == 0xFF &&
        static_cast<unsigned char>(line[1]) == 0xFE)
        return kFileKindNumbered;
    if (line.size() >= 100)
        return kFileKindUnusable;
    const size_t space = line.find(' ');
    if (space == std::string_view::npos)
        return kFileKindUnusable;
    if (line.find_first_of("!-") == std::string_view::npos)
        return kFileKindUnusable;
    const std::string_view number = line.substr(0, space);
    return number.find_first_not_of("0123456789") == std::string_view::npos ? kFileKindNumbered
                                                                            : kFileKindWordList;
}

int ClassifyFile(const std::string& path) {
    if (endsWithIndd(path))
        return kFileKindInDesign;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return kFileKindUnusable;
    // 100 bytes decide: a longer first line is unusable whatever follows.
    char head[100];
    size_t got = 0;
    bool readable = true;
    while (got < sizeof head) {
        const ssize_t n = ::read(fd, head + got, sizeof head - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            readable = false;
        if (n <= 0)
            break;
        got += static_cast<size_t>(n);
    }
    ::close(fd);
    if (!readable)
        return kFileKindUnusable;
    std::string_view line(head, got);
    line = line.substr(0, line.find_first_of("\r\n"));
    return ClassifyFirstLine(line);
}

void SaveLists(ProgramState& state, MessagePort& messages) {
    TMyStringList& list = state.WordList;
    const int countBefore = list.count();
    SplitOccurrences(list);
    SaveWorkFile(list, state.DefaultFolder + kWorkFileName);
    SortByPageLine(list);
    SavePerPage(list, state.DefaultFolder + kPerPageFileName);
    SortAndMerge(state, messages);
    SaveAlphabetic(list, state.DefaultFolder + kAlphabeticFileName);
    if (list.count() != countBefore && list.Showlist)
        list.Showlist->setRowCount(list.count());
}
