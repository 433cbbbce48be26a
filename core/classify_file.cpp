/*
 * Tells the kind of a file from its extension or, failing that, from its first 100 bytes.
 * ClassifyFile opens, checks and reads the file, and closes the descriptor before each return that
 * follows a successful open; ClassifyFirstLine decides from the bytes alone.
 */
#include "core/classify_file.h"

#include "util/ascii.h"
#include "util/file_io.h"

namespace core {

FileKind ClassifyFirstLine(std::string_view line) {
    // The UTF-16 little-endian byte order mark is tested before the length, since a head without a
    // line end arrives here at the full 100 bytes.
    if (line.size() >= 2 && static_cast<unsigned char>(line[0]) == 0xFF &&
        static_cast<unsigned char>(line[1]) == 0xFE)
        return FileKind::Numbered;
    if (line.size() >= 100)
        return FileKind::Unusable;
    const size_t space = line.find(' ');
    if (space == std::string_view::npos)
        return FileKind::Unusable;
    if (line.find_first_of("!-") == std::string_view::npos)
        return FileKind::Unusable;
    const std::string_view number = line.substr(0, space);
    // "12 co-op" has the number "12" and is Numbered; "co-op 12" has "co-op" there and is a
    // WordList.
    return number.find_first_not_of("0123456789") == std::string_view::npos ? FileKind::Numbered
                                                                            : FileKind::WordList;
}

FileKind ClassifyFile(const std::string& path) {
    if (util::hasExtension(path, ".indd"))
        return FileKind::InDesign;
    const int fd = util::OpenFile(path, O_RDONLY | util::kOpenNoWait);
    if (fd < 0)
        return FileKind::Unusable;
    // A pipe, a device or a folder is no list, and reading one could wait or never end.
    util::FileStatus info;
    if (!util::StatusOf(fd, info) || !info.regular) {
        util::CloseFile(fd);
        return FileKind::Unusable;
    }
    // 100 bytes decide: a longer first line is unusable whatever follows.
    char head[100];
    size_t got = 0;
    bool readable = true;
    // A read may return fewer bytes than asked for; 0 ends the file, and an error discards what
    // came before it.
    while (got < sizeof head) {
        const int64_t n = util::ReadSome(fd, head + got, sizeof head - got);
        if (n < 0)
            readable = false;
        if (n <= 0)
            break;
        got += static_cast<size_t>(n);
    }
    util::CloseFile(fd);
    if (!readable)
        return FileKind::Unusable;
    std::string_view line(head, got);
    line = line.substr(0, line.find_first_of("\r\n"));
    return ClassifyFirstLine(line);
}

} // namespace core
