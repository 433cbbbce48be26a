// ClassifyFile on arbitrary contents, through an in-memory file so no disk is touched.
#include <cstddef>
#include <cstdint>
#include <string>

#include <sys/mman.h>
#include <unistd.h>

#include "core/classify_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const int fd = memfd_create("classify", 0);
    if (fd < 0)
        return 0;
    if (ftruncate(fd, 0) != 0 || pwrite(fd, data, size, 0) != static_cast<ssize_t>(size))
        return 0;
    const FileKind kind = core::ClassifyFile("/proc/self/fd/" + std::to_string(fd));
    if (kind != FileKind::Numbered && kind != FileKind::WordList && kind != FileKind::Unusable)
        __builtin_trap();
    return 0;
}
