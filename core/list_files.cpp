#include "core/list_files.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <memory>
#include <new>
#include <unordered_set>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/ansi_codepage.h"
#include "core/collation.h"
#include "core/decimal.h"
#include "core/ordering.h"
#include "commands/check_commands.h"
#include "commands/program_state.h"
#include "util/utf.h"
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

// Report text reaches the file through a buffer of this many units, so a report of any size
// passes through the cache once and needs no memory of its own size.
constexpr size_t kWriteBufferUnits = size_t{1} << 16;

// Room for any int32_t in decimal, sign included.
constexpr size_t kNumberUnits = 11;

// Collects UTF-16LE text and writes it to a file whenever the next piece would not fit.
// The first failed write is kept and later text is dropped.
class Utf16Output final {
public:
    explicit Utf16Output(int fd)
        : m_fd(fd), m_capacity(kWriteBufferUnits), m_buffer(new char16_t[m_capacity]), m_pos(m_buffer.get()) {}

    /// Where the next `units` units (at most) go; pass the end of what was put there to commit.
    char16_t* room(size_t units) {
        if (units > static_cast<size_t>(m_buffer.get() + m_capacity - m_pos)) {
            flush();
            if (units > m_capacity) {
                m_capacity = units;
                m_buffer.reset(new char16_t[m_capacity]);
                m_pos = m_buffer.get();
            }
        }
        return m_pos;
    }
    void commit(char16_t* end) { m_pos = end; }

    void flush() {
        char16_t* begin = m_buffer.get();
        if (m_error == 0 && m_pos != begin) {
            if constexpr (std::endian::native == std::endian::big)
                for (char16_t* unit = begin; unit != m_pos; ++unit)
                    *unit = static_cast<char16_t>((*unit << 8) | (*unit >> 8));
            if (!writeAll(m_fd, reinterpret_cast<const char*>(begin),
                          static_cast<size_t>(m_pos - begin) * sizeof(char16_t)))
                m_error = errno;
        }
        m_pos = begin;
    }
    /// The errno of the first failed write, 0 when none failed.
    int error() const { return m_error; }

private:
    int m_fd;
    size_t m_capacity;
    std::unique_ptr<char16_t[]> m_buffer;
    char16_t* m_pos;
    int m_error = 0;
};

using TextWriter = void (*)(const TMyStringList&, Utf16Output&);

// A temporary file is named ".<name>.cesurix-<pid>-<random>" beside its target, so that a
// later save can tell the leftovers of a killed save (a process that no longer runs) from
// the files of a save still running and from the user's own files.
constexpr std::string_view kTemporaryMark = ".cesurix-";

std::string folderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string fileNameOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string temporaryPrefix(const std::string& path) {
    return folderOf(path) + "." + fileNameOf(path) + std::string(kTemporaryMark) + std::to_string(::getpid()) + "-";
}

// Writes the text under a temporary name beside `path`, flushed to the disk, and returns that
// name. On failure nothing is left behind and ListFileError names `path`.
std::string writeTemporary(const std::string& path, const TMyStringList& list, TextWriter writeText) {
    std::string temporary = temporaryPrefix(path) + "XXXXXX";
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
        failWrite(path, errno);

    int writeError = 0;
    if (::fchmod(fd, newFileMode(path)) != 0) {
        writeError = errno;
    } else {
        try {
            Utf16Output out(fd);
            char16_t* bom = out.room(1);
            *bom = 0xFEFF;
            out.commit(bom + 1);
            writeText(list, out);
            out.flush();
            writeError = out.error();
            if (writeError == 0 && ::fsync(fd) != 0)
                writeError = errno;
        } catch (...) {
            ::close(fd);
            ::unlink(temporary.c_str());
            throw;
        }
    }
    const int closeError = ::close(fd) == 0 ? 0 : errno;
    if (writeError != 0 || closeError != 0) {
        ::unlink(temporary.c_str());
        failWrite(path, writeError != 0 ? writeError : closeError);
    }
    return temporary;
}

void syncFolder(const std::string& path) {
    const std::string folder = folderOf(path);
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd); // the renames are done; a folder that cannot be synced changes nothing
        ::close(fd);
    }
}

// Writes under a temporary name in the same folder, then renames over the target, so the
// target is either the old file or the complete new one.
void replaceFile(const std::string& path, const TMyStringList& list, TextWriter writeText) {
    const std::string temporary = writeTemporary(path, list, writeText);
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
        const int error = errno;
        ::unlink(temporary.c_str());
        failWrite(path, error);
    }
    syncFolder(path);
}

bool sameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Gives the file a second name "<path>.damaged" (".damaged.1", ... when taken), never
// replacing a file; by a hard link where the file system has them, else by a copy.
// Returns the new name, empty when none could be made.
std::string keepBeside(const std::string& path) {
    for (int n = 0; n < 1000; ++n) {
        const std::string kept = path + ".damaged" + (n == 0 ? std::string() : "." + std::to_string(n));
        if (::link(path.c_str(), kept.c_str()) == 0)
            return kept;
        if (errno == EEXIST)
            continue;
        // No hard links here: copy the bytes into a new file.
        const int in = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (in < 0)
            return {};
        const int out = ::open(kept.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (out < 0) {
            ::close(in);
            if (errno == EEXIST)
                continue;
            return {};
        }
        char buffer[1 << 16];
        bool ok = true;
        for (ssize_t got; ok && (got = ::read(in, buffer, sizeof buffer)) != 0;) {
            if (got < 0)
                ok = errno == EINTR;
            else
                ok = writeAll(out, buffer, static_cast<size_t>(got));
        }
        ok = ::fsync(out) == 0 && ok;
        ::close(in);
        if (::close(out) != 0 || !ok) {
            ::unlink(kept.c_str());
            return {};
        }
        return kept;
    }
    return {};
}

// The three files of a save. Each is written in full under a temporary name; commit() then
// renames them over their targets, putting back what was renamed when a later rename fails.
// What is not committed is removed again.
class SaveUnit final {
public:
    SaveUnit() = default;
    SaveUnit(const SaveUnit&) = delete;
    SaveUnit& operator=(const SaveUnit&) = delete;
    ~SaveUnit() {
        for (const Pending& file : m_files)
            ::unlink(file.temporary.c_str());
    }

    void write(const std::string& path, const TMyStringList& list, TextWriter writeText) {
        m_files.push_back({path, writeTemporary(path, list, writeText), {}});
    }

    /// Renames the files into place. A target that is the same file as one of `damaged` is
    /// first kept beside it, and leaves `damaged` once replaced; returns the name it was kept
    /// under (the first one, when several were kept).
    /// Throws ListFileError; the old files and `damaged` are then as they were.
    std::string commit(std::vector<std::string>& damaged) {
        std::vector<struct stat> damagedIds(damaged.size());
        std::vector<char> known(damaged.size(), 0);
        std::vector<char> replaced(damaged.size(), 0);
        for (size_t d = 0; d < damaged.size(); ++d)
            known[d] = ::stat(damaged[d].c_str(), &damagedIds[d]) == 0;
        std::vector<std::string> kept;
        const auto forgetKept = [&kept] {
            for (const std::string& name : kept)
                ::unlink(name.c_str());
        };
        for (Pending& file : m_files) {
            struct stat info {};
            if (::lstat(file.target.c_str(), &info) != 0)
                continue;
            file.existed = true;
            if (!S_ISREG(info.st_mode))
                continue;
            bool isDamaged = false;
            for (size_t d = 0; d < damaged.size(); ++d) {
                if (known[d] && sameFile(damagedIds[d], info)) {
                    replaced[d] = 1;
                    isDamaged = true;
                }
            }
            if (isDamaged) {
                errno = 0;
                std::string name = keepBeside(file.target);
                if (name.empty()) {
                    // Never replace it unkept.
                    const int error = errno != 0 ? errno : EIO;
                    dropPrevious();
                    forgetKept();
                    failWrite(file.target, error);
                }
                kept.push_back(std::move(name));
            }
            // A second name for the old file, to put it back should a later rename fail.
            const std::string previous = temporaryPrefix(file.target) + "previous";
            ::unlink(previous.c_str());
            if (::link(file.target.c_str(), previous.c_str()) == 0)
                file.previous = previous;
        }

        for (size_t i = 0; i < m_files.size(); ++i) {
            if (::rename(m_files[i].temporary.c_str(), m_files[i].target.c_str()) == 0) {
                m_files[i].temporary.clear();
                continue;
            }
            const int error = errno;
            for (size_t j = 0; j < i; ++j) {
                if (!m_files[j].previous.empty())
                    ::rename(m_files[j].previous.c_str(), m_files[j].target.c_str());
                else if (!m_files[j].existed)
                    ::unlink(m_files[j].target.c_str());
            }
            dropPrevious();
            forgetKept();
            failWrite(m_files[i].target, error);
        }
        dropPrevious();
        syncFolder(m_files.front().target);
        size_t next = 0;
        for (size_t d = 0; d < damaged.size(); ++d)
            if (!replaced[d])
                damaged[next++] = std::move(damaged[d]);
        damaged.resize(next);
        return kept.empty() ? std::string() : kept.front();
    }

private:
    struct Pending {
        std::string target;
        std::string temporary;
        std::string previous;
        bool existed = false;
    };

    void dropPrevious() {
        for (Pending& file : m_files) {
            if (!file.previous.empty())
                ::unlink(file.previous.c_str());
            file.previous.clear();
        }
    }

    std::vector<Pending> m_files;
};

bool isProcessGone(const std::string& digits) {
    if (digits.empty() || digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos)
        return false;
    const pid_t pid = static_cast<pid_t>(std::stol(digits));
    return pid > 0 && pid != ::getpid() && ::kill(pid, 0) != 0 && errno == ESRCH;
}

// Removes the temporary files of the three list files that a save of a process that no longer
// runs left in the folder. Only regular files with exactly this program's temporary names go.
void removeStaleTemporaries(const std::string& folder) {
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!dir)
        return;
    std::vector<std::string> stale;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name = entry->d_name;
        for (const char* target : {kWorkFileName, kPerPageFileName, kAlphabeticFileName}) {
            const std::string prefix = "." + std::string(target) + std::string(kTemporaryMark);
            if (name.size() <= prefix.size() || name.substr(0, prefix.size()) != prefix)
                continue;
            const std::string_view rest = name.substr(prefix.size());
            const size_t dash = rest.find('-');
            if (dash == std::string_view::npos || dash + 1 == rest.size() ||
                !isProcessGone(std::string(rest.substr(0, dash))))
                continue;
            stale.emplace_back(name);
        }
    }
    ::closedir(dir);
    for (const std::string& name : stale) {
        const std::string path = folder + name;
        struct stat info {};
        if (::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode))
            ::unlink(path.c_str());
    }
}

// Entries without occurrences that the merge would drop anyway: an empty word, or a word
// (lowercased) that another entry with occurrences, or an earlier one without, also holds.
// Leaving them out of the save makes the work file read back as the list shown after it.
void dropRedundantWordsWithoutOccurrences(TMyStringList& list) {
    const auto hasOccurrences = [&list](int i) {
        const Treclist* occurrences = list.occurrences(i);
        return occurrences && occurrences->count() > 0;
    };
    std::vector<int> bare;
    for (int i = 0; i < list.count(); ++i)
        if (!hasOccurrences(i))
            bare.push_back(i);
    if (bare.empty())
        return;
    std::unordered_set<std::u16string> seen;
    for (int i = 0; i < list.count(); ++i)
        if (hasOccurrences(i))
            seen.insert(LowercaseWord(list.word(i)));
    std::vector<char> redundant(static_cast<size_t>(list.count()), 0);
    size_t dropped = 0;
    for (const int i : bare) {
        if (list.word(i).empty() || !seen.insert(LowercaseWord(list.word(i))).second) {
            redundant[static_cast<size_t>(i)] = 1;
            ++dropped;
        }
    }
    if (dropped == 0)
        return;
    std::vector<int> order;
    order.reserve(static_cast<size_t>(list.count()));
    for (int pass = 0; pass < 2; ++pass)
        for (int i = 0; i < list.count(); ++i)
            if (redundant[static_cast<size_t>(i)] == pass)
                order.push_back(i);
    list.reorder(order);
    for (size_t k = 0; k < dropped; ++k)
        list.remove(list.count() - 1);
}

// The put functions write at `out`, which has room enough, and return the end of what they put.

char16_t* putText(char16_t* out, std::u16string_view text) {
    return std::copy(text.begin(), text.end(), out);
}

char16_t* putNumber(char16_t* out, int32_t value) {
    auto magnitude = static_cast<uint32_t>(value);
    if (value < 0) {
        *out++ = u'-';
        magnitude = 0u - magnitude;
    }
    char16_t digits[10];
    char16_t* first = std::end(digits);
    do {
        *--first = static_cast<char16_t>(u'0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    return std::copy(first, std::end(digits), out);
}

// Takes at most page.size() units: no UTF-8 sequence gives more UTF-16 units than bytes.
char16_t* putPage(char16_t* out, std::string_view page) {
    char16_t* end = out;
    for (const char c : page) {
        if (static_cast<unsigned char>(c) >= 0x80)
            return putText(out, utf8ToUtf16(page));
        *end++ = static_cast<char16_t>(c);
    }
    return end;
}

const hyphenrec* firstRecord(const TMyStringList& list, int index) {
    const Treclist* occurrences = list.occurrences(index);
    return occurrences && occurrences->count() > 0 ? occurrences->record(0) : nullptr;
}

constexpr std::u16string_view kLineEnd = u"\r\n";

void writeWorkFile(const TMyStringList& list, Utf16Output& out) {
    for (int i = 0; i < list.count(); ++i) {
        const hyphenrec* rec = firstRecord(list, i);
        const std::u16string& word = list.word(i);
        if (!rec) {
            char16_t* p = out.room(word.size() + kNoLocationRecord.size() + 2 * kLineEnd.size());
            p = putText(p, word);
            p = putText(p, kLineEnd);
            p = putText(p, kNoLocationRecord);
            out.commit(putText(p, kLineEnd));
            continue;
        }
        char16_t* p = out.room(word.size() + rec->page.size() + 9 * (kNumberUnits + 1) + 2 * kLineEnd.size());
        p = putText(p, word);
        p = putText(p, kLineEnd);
        for (const int32_t field : {rec->story, rec->line, rec->footnote, rec->footnoteonpage,
                                    rec->table, rec->cell}) {
            p = putNumber(p, field);
            *p++ = u':';
        }
        p = putPage(p, rec->page);
        for (const int32_t field : {rec->pageline, rec->bookdoc, rec->inlineframe}) {
            *p++ = u':';
            p = putNumber(p, field);
        }
        out.commit(putText(p, kLineEnd));
    }
}

// "p." page " l." line: takes at most page.size() + kPageAndLineUnits.
constexpr size_t kPageAndLineUnits = 5 + kNumberUnits;

char16_t* putPageAndLine(char16_t* out, const hyphenrec& rec) {
    out = putText(out, u"p.");
    out = putPage(out, rec.page);
    out = putText(out, u" l.");
    return putNumber(out, rec.pageline);
}

void writePerPage(const TMyStringList& list, Utf16Output& out) {
    constexpr std::u16string_view kFootnote = u"; fn.";
    constexpr std::u16string_view kFootnoteLine = u" l.";
    constexpr std::u16string_view kInline = u" (in inlinr)";
    constexpr size_t kFixedUnits = kPageAndLineUnits + kFootnote.size() + kFootnoteLine.size() +
                                   2 * kNumberUnits + kInline.size() + 1 + kLineEnd.size();
    for (int i = 0; i < list.count(); ++i) {
        const hyphenrec* rec = firstRecord(list, i);
        if (!rec)
            continue;
        const std::u16string& word = list.word(i);
        char16_t* p = out.room(rec->page.size() + word.size() + kFixedUnits);
        p = putPageAndLine(p, *rec);
        if (rec->footnote != -1) {
            p = putText(p, kFootnote);
            p = putNumber(p, rec->footnoteonpage);
            p = putText(p, kFootnoteLine);
            p = putNumber(p, rec->line);
        }
        if (rec->inlineframe != -1)
            p = putText(p, kInline);
        *p++ = u'\t';
        p = putText(p, word);
        out.commit(putText(p, kLineEnd));
    }
}

// After the merge an entry's records lie anywhere in memory. Each entry is asked for in
// three steps ahead of its turn: its list of records, then the slots of that list (by
// reading the first), then the records, each step a few entries after the one before, so
// that the formatting rarely waits for memory.
constexpr int kPrefetchStep = 4;

void prefetchOccurrences(const TMyStringList& list, int index) {
    if (index < list.count())
        if (const Treclist* occurrences = list.occurrences(index))
            __builtin_prefetch(occurrences);
}

void prefetchSlots(const TMyStringList& list, int index) {
    if (index >= list.count())
        return;
    __builtin_prefetch(list.word(index).data());
    if (const Treclist* occurrences = list.occurrences(index))
        if (occurrences->count() > 0)
            __builtin_prefetch(occurrences->record(0));
}

void prefetchRecords(const TMyStringList& list, int index) {
    if (index >= list.count())
        return;
    if (const Treclist* occurrences = list.occurrences(index))
        for (int k = 1; k < occurrences->count(); ++k)
            __builtin_prefetch(occurrences->record(k));
}

void writeAlphabetic(const TMyStringList& list, Utf16Output& out) {
    constexpr std::u16string_view kFootnote = u" fn.";
    constexpr std::u16string_view kFootnoteLine = u" l.";
    constexpr size_t kOccurrenceUnits =
        2 + kPageAndLineUnits + kFootnote.size() + kFootnoteLine.size() + 2 * kNumberUnits;
    for (int i = 0; i < 3 * kPrefetchStep; ++i)
        prefetchOccurrences(list, i);
    for (int i = 0; i < 2 * kPrefetchStep; ++i)
        prefetchSlots(list, i);
    for (int i = 0; i < kPrefetchStep; ++i)
        prefetchRecords(list, i);
    for (int i = 0; i < list.count(); ++i) {
        prefetchOccurrences(list, i + 3 * kPrefetchStep);
        prefetchSlots(list, i + 2 * kPrefetchStep);
        prefetchRecords(list, i + kPrefetchStep);
        const std::u16string& word = list.word(i);
        out.commit(putText(out.room(word.size()), word));
        const Treclist* occurrences = list.occurrences(i);
        bool first = true;
        for (int k = 0; occurrences && k < occurrences->count(); ++k) {
            const hyphenrec* rec = occurrences->record(k);
            if (!rec)
                continue;
            char16_t* p = out.room(rec->page.size() + kOccurrenceUnits);
            p = putText(p, first ? u" " : u"; ");
            first = false;
            p = putPageAndLine(p, *rec);
            if (rec->footnote != -1) {
                p = putText(p, kFootnote);
                p = putNumber(p, rec->footnoteonpage);
                p = putText(p, kFootnoteLine);
                p = putNumber(p, rec->line);
            }
            out.commit(p);
        }
        out.commit(putText(out.room(kLineEnd.size()), kLineEnd));
    }
}

std::u16string decodeText(std::string_view bytes, int ansiCodePage) {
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
    } else if (isValidUtf8(bytes)) {
        // The system's 8-bit code page is UTF-8 here.
        text = utf8ToUtf16(bytes);
    } else {
        // Not UTF-8: an older list, written in the Windows code page of its maker's locale.
        text = AnsiToUtf16(bytes, ansiCodePage);
    }
    return text;
}

// Hands out the lines of a text one at a time; a line ends at CR LF, CR or LF, and the text
// ends at its first NUL.
class LineReader final {
public:
    explicit LineReader(std::u16string_view text) : m_pos(text.data()), m_end(text.data() + text.size()) {}

    bool next(std::u16string_view& line) {
        if (m_pos == m_end || *m_pos == u'\0')
            return false;
        const char16_t* end = skipText(m_pos);
        line = std::u16string_view(m_pos, static_cast<size_t>(end - m_pos));
        if (end == m_end || *end == u'\0') {
            m_pos = end;
            return true;
        }
        if (*end == u'\r' && end + 1 != m_end && end[1] == u'\n')
            ++end;
        m_pos = end + 1;
        return true;
    }

private:
    static bool endsLine(char16_t unit) { return unit == u'\r' || unit == u'\n' || unit == u'\0'; }

    // The first CR, LF or NUL from pos on, or the end. Units below 14 are rare in text, so four
    // units at a time are tested for one and only a block that has one is looked at closely.
    const char16_t* skipText(const char16_t* pos) const {
        constexpr uint64_t kLanes = 0x0001000100010001;
        constexpr uint64_t kLaneSigns = kLanes * 0x8000;
        while (m_end - pos >= 4) {
            uint64_t block;
            std::memcpy(&block, pos, sizeof block);
            if (((block - kLanes * 14) & ~block & kLaneSigns) != 0)
                break;
            pos += 4;
        }
        while (pos != m_end && !endsLine(*pos))
            ++pos;
        return pos;
    }

    const char16_t* m_pos;
    const char16_t* m_end;
};

// The lines of a text, at least: the larger of its counts of CR and of LF, exact for a text
// of CR LF or of one kind of line end. Counted in fixed blocks, which the compiler vectorises.
size_t countLinesAtLeast(std::u16string_view text) {
    constexpr size_t kBlock = 4096;
    size_t lineFeeds = 0;
    size_t returns = 0;
    size_t pos = 0;
    for (; text.size() - pos >= kBlock; pos += kBlock) {
        uint16_t blockLineFeeds = 0;
        uint16_t blockReturns = 0;
        for (size_t i = pos; i < pos + kBlock; ++i) {
            blockLineFeeds = static_cast<uint16_t>(blockLineFeeds + (text[i] == u'\n'));
            blockReturns = static_cast<uint16_t>(blockReturns + (text[i] == u'\r'));
        }
        lineFeeds += blockLineFeeds;
        returns += blockReturns;
    }
    for (; pos < text.size(); ++pos) {
        lineFeeds += text[pos] == u'\n';
        returns += text[pos] == u'\r';
    }
    return std::max(lineFeeds, returns) + 1;
}

const hyphenrec kNoLocation{0, 0, -1, -1, -1, -1, "", -1, -1, -1};

bool loadText(TMyStringList& list, std::u16string_view text) {
    LineReader lines(text);
    std::u16string_view word;
    std::u16string_view recordLine;
    if (!lines.next(word))
        return true;
    const bool hasSecond = lines.next(recordLine);
    if (!hasSecond || !HasRecordShape(recordLine)) {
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
    // Two lines a pair; growing the list as it fills would move every entry twice.
    list.reserve(static_cast<int>(std::min<size_t>(countLinesAtLeast(text) / 2, INT32_MAX)));
    hyphenrec rec;
    for (;;) {
        if (!ReadRecordLine(recordLine, rec))
            return false;
        if (rec == kNoLocation) {
            list.add(std::u16string(word));
        } else {
            auto occurrences = std::make_unique<Treclist>();
            occurrences->add(std::make_unique<hyphenrec>(std::move(rec)));
            list.add(std::u16string(word), std::move(occurrences));
        }
        if (!lines.next(word) || !lines.next(recordLine))
            return true;
    }
}

// Uninitialised storage for a file's bytes, aligned for UTF-16 units so that a UTF-16LE file
// needs no second copy. A large one is a mapping of its own, advised onto huge pages: in
// ordinary pages, faulting in the storage of a million-line work file costs more than parsing.
class FileBytes final {
public:
    FileBytes() = default;
    FileBytes(const FileBytes&) = delete;
    FileBytes& operator=(const FileBytes&) = delete;
    ~FileBytes() { release(m_data, m_capacity); }

    /// Room for `capacity` bytes, keeping those read so far. Throws std::bad_alloc.
    void reserve(size_t capacity) {
        char* grown = capacity < kMappedBytes ? reinterpret_cast<char*>(new char16_t[(capacity + 1) / 2])
                                              : map(capacity);
        if (size > 0)
            std::memcpy(grown, m_data, size);
        release(m_data, m_capacity);
        m_data = grown;
        m_capacity = capacity;
    }
    size_t capacity() const { return m_capacity; }
    char* data() const { return m_data; }
    const char16_t* units() const { return reinterpret_cast<const char16_t*>(m_data); }
    std::string_view bytes() const { return {m_data, size}; }

    size_t size = 0;

private:
    static constexpr size_t kMappedBytes = size_t{4} << 20;

    static char* map(size_t capacity) {
        void* mapped = ::mmap(nullptr, capacity, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (mapped == MAP_FAILED)
            throw std::bad_alloc();
#ifdef MADV_HUGEPAGE
        ::madvise(mapped, capacity, MADV_HUGEPAGE); // advice only: ordinary pages do as well
#endif
        return static_cast<char*>(mapped);
    }

    static void release(char* data, size_t capacity) {
        if (!data)
            return;
        if (capacity < kMappedBytes)
            delete[] reinterpret_cast<char16_t*>(data);
        else
            ::munmap(data, capacity);
    }

    char* m_data = nullptr;
    size_t m_capacity = 0;
};

bool readWholeFile(const std::string& path, FileBytes& file) {
    // Without blocking: a named pipe would wait in open() for a writer.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return false;
    struct stat info {};
    bool ok = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size <= kMaxWorkFileBytes;
    if (!ok) {
        ::close(fd);
        return false;
    }
    try {
        // One byte more than the file holds, so its end is seen without growing the storage.
        file.reserve(static_cast<size_t>(info.st_size) + 1);
        while (ok) {
            if (file.size == file.capacity())
                file.reserve(file.capacity() * 2);
            const ssize_t got = ::read(fd, file.data() + file.size, file.capacity() - file.size);
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0) {
                ok = got == 0;
                break;
            }
            file.size += static_cast<size_t>(got);
            ok = file.size <= static_cast<size_t>(kMaxWorkFileBytes);
        }
    } catch (...) {
        ::close(fd);
        throw;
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
    replaceFile(path, list, writeWorkFile);
}

void SavePerPage(const TMyStringList& list, const std::string& path) {
    replaceFile(path, list, writePerPage);
}

void SaveAlphabetic(const TMyStringList& list, const std::string& path) {
    replaceFile(path, list, writeAlphabetic);
}

bool ReadRecordLine(std::u16string_view line, hyphenrec& rec) {
    const char16_t* pos = line.data();
    const char16_t* const last = pos + line.size();
    int32_t leading[6];
    for (int32_t& field : leading) {
        pos = parseDecimalPrefix(pos, last, field);
        if (pos == nullptr || pos == last || *pos != u':')
            return false;
        ++pos;
    }
    // The last three fields, read from the right: each is the digits (and sign) before the
    // end or before the previous colon found.
    const char16_t* const restBegin = pos;
    int32_t trailing[3];
    const char16_t* end = last;
    for (int f = 2; f >= 0; --f) {
        const char16_t* start = end;
        while (start != restBegin && start[-1] >= u'0' && start[-1] <= u'9')
            --start;
        if (start != restBegin && start[-1] == u'-')
            --start;
        if (start == restBegin || start[-1] != u':' ||
            !parseDecimal(std::u16string_view(start, static_cast<size_t>(end - start)), trailing[f]))
            return false;
        end = start - 1;
    }
    rec.story = leading[0];
    rec.line = leading[1];
    rec.footnote = leading[2];
    rec.footnoteonpage = leading[3];
    rec.table = leading[4];
    rec.cell = leading[5];
    const std::u16string_view page(restBegin, static_cast<size_t>(end - restBegin));
    if (std::all_of(page.begin(), page.end(), [](char16_t unit) { return unit < 0x80; }))
        rec.page.assign(page.begin(), page.end());
    else
        rec.page = utf16ToUtf8(page);
    rec.pageline = trailing[0];
    rec.bookdoc = trailing[1];
    rec.inlineframe = trailing[2];
    return true;
}

bool HasRecordShape(std::u16string_view line) {
    return std::count(line.begin(), line.end(), u':') >= 3;
}

bool LoadWorkFileBytes(TMyStringList& list, std::string_view bytes, int ansiCodePage) {
    list.clear();
    try {
        return loadText(list, decodeText(bytes, ansiCodePage));
    } catch (const std::exception&) {
        return false;
    }
}

bool LoadWorkFile(TMyStringList& list, const std::string& path, int ansiCodePage) {
    list.clear();
    try {
        FileBytes file;
        if (!readWholeFile(path, file))
            return false;
        const std::string_view bytes = file.bytes();
        if constexpr (std::endian::native == std::endian::little) {
            if (bytes.size() >= 2 && bytes[0] == '\xFF' && bytes[1] == '\xFE')
                return loadText(list, std::u16string_view(file.units() + 1, (bytes.size() - 2) / 2));
        }
        return loadText(list, decodeText(bytes, ansiCodePage));
    } catch (const std::exception&) {
        return false;
    }
}

bool IsWorkFile(const std::string& path) {
    try {
        FileBytes file;
        if (!readWholeFile(path, file))
            return false;
        // The code page changes no line end and no ":", so any one gives the loader's answer.
        const std::u16string text = decodeText(file.bytes(), 1252);
        LineReader lines(text);
        std::u16string_view line;
        return lines.next(line) && lines.next(line) && HasRecordShape(line);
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
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return kFileKindUnusable;
    // A pipe, a device or a folder is no list, and reading one could wait or never end.
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return kFileKindUnusable;
    }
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

std::string SaveLists(ProgramState& state, MessagePort& messages) {
    const std::string& folder = state.DefaultFolder;
    removeStaleTemporaries(folder);
    TMyStringList& list = state.WordList;
    const int countBefore = list.count();
    dropRedundantWordsWithoutOccurrences(list);
    SaveUnit files;
    SplitOccurrences(list);
    files.write(folder + kWorkFileName, list, writeWorkFile);
    SortByPageLine(list);
    files.write(folder + kPerPageFileName, list, writePerPage);
    commands::SortAndMerge(state, messages);
    files.write(folder + kAlphabeticFileName, list, writeAlphabetic);
    std::string kept = files.commit(state.DamagedFiles);
    if (list.count() != countBefore && state.Showlist)
        state.Showlist->setRowCount(list.count());
    return kept;
}

std::string KeptDamagedStatus(const std::string& keptPath) {
    return "Saved; the file that failed to load is kept as " + keptPath;
}
