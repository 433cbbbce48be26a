// The accepted-words reader on any file: it never crashes, and what it reads, written again as
// a save writes it, reads back as the same words.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>


#include "core/accepted_words.h"
#include "core/list_file_output.h"

#include "scratch_file.h"

namespace {

char g_scratchName[] = "/tmp/cesurix_fuzz_accepted_XXXXXX";

const std::string& scratchFile() {
    return fuzzsupport::scratchFile(g_scratchName);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string& path = scratchFile();
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data),
                                                                   static_cast<std::streamsize>(size));
    const AcceptedRead read = core::ReadAcceptedWords(path);
    if (read.status != AcceptedRead::Status::Read)
        return 0;
    const std::vector<std::u16string> merged = core::MergeAcceptedWords(read.words, {});
    core::replaceListFile(path, [&merged](Utf16Output& out) { core::writeAcceptedText(merged, out); });
    const AcceptedRead again = core::ReadAcceptedWords(path);
    if (again.status != AcceptedRead::Status::Read || again.words != merged)
        std::abort();
    return 0;
}
