#include "core/list_file_output.h"

#include <bit>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "util/paths.h"

namespace {

// Text reaches the file through a buffer of this many units, so a report of any size needs no
// memory of its own size.
constexpr size_t kWriteBufferUnits = size_t{1} << 16;

// A temporary file is named ".<name>.cesurix-<pid>-<random>" beside its target, so that a
// later save can tell the leftovers of a killed save (a process that no longer runs) from
// the files of a save still running and from the user's own files.
constexpr std::string_view kTemporaryMark = ".cesurix-";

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

std::string temporaryPrefix(const std::string& path) {
    return util::FolderOfPath(path) + "." + std::string(util::fileNameOf(path)) + std::string(kTemporaryMark) +
           std::to_string(::getpid()) + "-";
}

// Writes the text under a temporary name beside `path`, flushed to the disk, and returns that
// name. On failure nothing is left behind and ListFileError names `path`.
std::string writeTemporary(const std::string& path, const Utf16Writer& writeText) {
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
            writeText(out);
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
    const std::string folder = util::FolderOfPath(path);
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd); // the renames are done; a folder that cannot be synced changes nothing
        ::close(fd);
    }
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

bool isProcessGone(const std::string& digits) {
    if (digits.empty() || digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos)
        return false;
    const pid_t pid = static_cast<pid_t>(std::stol(digits));
    return pid > 0 && pid != ::getpid() && ::kill(pid, 0) != 0 && errno == ESRCH;
}

} // namespace

Utf16Output::Utf16Output(int fd)
    : m_fd(fd), m_capacity(kWriteBufferUnits), m_buffer(new char16_t[m_capacity]), m_pos(m_buffer.get()) {}

void Utf16Output::makeRoom(size_t units) {
    flush();
    if (units > m_capacity) {
        m_capacity = units;
        m_buffer.reset(new char16_t[m_capacity]);
        m_pos = m_buffer.get();
    }
}

void Utf16Output::flush() {
    char16_t* begin = m_buffer.get();
    if (m_error == 0 && m_pos != begin) {
        if constexpr (std::endian::native == std::endian::big)
            for (char16_t* unit = begin; unit != m_pos; ++unit)
                *unit = static_cast<char16_t>((*unit << 8) | (*unit >> 8));
        if (!writeAll(m_fd, reinterpret_cast<const char*>(begin), static_cast<size_t>(m_pos - begin) * sizeof(char16_t)))
            m_error = errno;
    }
    m_pos = begin;
}

namespace core {

void replaceListFile(const std::string& path, const Utf16Writer& writeText) {
    const std::string temporary = writeTemporary(path, writeText);
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
        const int error = errno;
        ::unlink(temporary.c_str());
        failWrite(path, error);
    }
    syncFolder(path);
}

} // namespace core

ListFileSet::~ListFileSet() {
    for (const Pending& file : m_files)
        ::unlink(file.temporary.c_str());
}

void ListFileSet::write(const std::string& path, const Utf16Writer& writeText) {
    m_files.push_back({path, writeTemporary(path, writeText), {}});
}

std::string ListFileSet::commit(std::vector<std::string>& damaged) {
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

void ListFileSet::dropPrevious() {
    for (Pending& file : m_files) {
        if (!file.previous.empty())
            ::unlink(file.previous.c_str());
        file.previous.clear();
    }
}

namespace core {

void removeStaleTemporaries(const std::string& folder, std::initializer_list<std::string_view> targets) {
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!dir)
        return;
    std::vector<std::string> stale;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name = entry->d_name;
        for (const std::string_view target : targets) {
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

} // namespace core
