// LoadWorkFile from a file on disk against LoadWorkFileBytes on the same bytes in memory: the
// two roads (the file's own storage read in place, or a decoded copy) must give the same list,
// and IsWorkFile must agree with the loader on whether the file is a work file.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include <fcntl.h>

#include "core/hyphenrec.h"
#include "core/list_files.h"
#include "core/word_list.h"

#include "scratch_file.h"

namespace {

char g_scratchName[] = "/tmp/cesurix_fuzz_work_file_XXXXXX";

const std::string& scratchFile() {
    return fuzzsupport::scratchFile(g_scratchName);
}

bool sameList(const TMyStringList& a, const TMyStringList& b) {
    if (a.count() != b.count())
        return false;
    for (int i = 0; i < a.count(); ++i) {
        if (a.word(i) != b.word(i))
            return false;
        const Treclist* left = a.occurrences(i);
        const Treclist* right = b.occurrences(i);
        if ((left == nullptr) != (right == nullptr))
            return false;
        if (left && (left->count() != right->count() || !(*left->record(0) == *right->record(0))))
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string& path = scratchFile();
    const int fd = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd < 0)
        std::abort();
    size_t written = 0;
    while (written < size) {
        const ssize_t n = ::write(fd, data + written, size - written);
        if (n <= 0)
            std::abort();
        written += static_cast<size_t>(n);
    }
    ::close(fd);

    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    TMyStringList fromDisk;
    TMyStringList fromMemory;
    const bool diskResult = core::LoadWorkFile(fromDisk, path);
    const bool memoryResult = core::LoadWorkFileBytes(fromMemory, bytes);
    if (diskResult != memoryResult || !sameList(fromDisk, fromMemory))
        std::abort();

    // A file that is not a work file reads as a plain list: words without occurrences.
    if (!core::IsWorkFile(path)) {
        if (!diskResult)
            std::abort();
        for (int i = 0; i < fromDisk.count(); ++i)
            if (fromDisk.occurrences(i))
                std::abort();
    }
    return 0;
}
