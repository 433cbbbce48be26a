// The three list files written and the work file read back, for a million occurrences.
// Throughput is in bytes of the file (UTF-16) per second; each write includes its fsync.

#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <unistd.h>

#include "bench/hyphenated_words.h"
#include "core/collation.h"
#include "commands/save_command.h"
#include "core/list_files.h"
#include "core/ordering.h"
#include "commands/check_commands.h"
#include "commands/program_state.h"
#include "tests/support/port_fakes.h"
#include "util/utf.h"

namespace fs = std::filesystem;

namespace {

constexpr int kOccurrences = 1'000'000;

const fs::path& folder() {
    static const fs::path path = [] {
        fs::path p = fs::temp_directory_path() / ("cesurix_bench_list_files_" + std::to_string(getpid()));
        fs::create_directories(p);
        return p;
    }();
    return path;
}

// One list per shape, made once: split (one entry per occurrence), and merged.
TMyStringList& splitList() {
    static TMyStringList* list = [] {
        auto* l = new TMyStringList;
        fillOccurrences(*l, distinctHyphenatedWords(150'000), kOccurrences);
        return l;
    }();
    return *list;
}

TMyStringList& mergedList() {
    static TMyStringList* list = [] {
        auto* l = new TMyStringList;
        fillOccurrences(*l, distinctHyphenatedWords(150'000), kOccurrences);
        int hyphenations = 0;
        testsupport::NullMessages messages;
        commands::SortAndMerge(*l, hyphenations, WordCollator("en_US"), messages);
        return l;
    }();
    return *list;
}

using Writer = void (*)(const TMyStringList&, const std::string&);

void BM_Save(benchmark::State& state, Writer Save, TMyStringList& (*list)(), const char* name) {
    const std::string path = (folder() / name).string();
    TMyStringList& source = list();
    for (auto _ : state)
        Save(source, path);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * fs::file_size(path)));
}
BENCHMARK_CAPTURE(BM_Save, work_file, core::SaveWorkFile, splitList, kWorkFileName)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Save, per_page, core::SavePerPage, splitList, kPerPageFileName)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Save, alphabetic, core::SaveAlphabetic, mergedList, kAlphabeticFileName)
    ->Unit(benchmark::kMillisecond);

void BM_SaveLists(benchmark::State& state) {
    testsupport::NullMessages messages;
    ProgramState program;
    program.CollationLocale = "en_US";
    program.DefaultFolder = folder().string() + "/";
    fillOccurrences(program.WordList, distinctHyphenatedWords(150'000), kOccurrences);
    commands::SortAndMerge(program, messages);
    for (auto _ : state)
        commands::SaveLists(program, messages);
    int64_t bytes = 0;
    for (const char* name : {kWorkFileName, kPerPageFileName, kAlphabeticFileName})
        bytes += static_cast<int64_t>(fs::file_size(folder() / name));
    state.SetBytesProcessed(state.iterations() * bytes);
    state.SetLabel("split, page order, merge and the three files");
}
BENCHMARK(BM_SaveLists)->Unit(benchmark::kMillisecond)->Iterations(3);

// The work file as saved (UTF-16LE) and as a UTF-8 file of the same lines, which the
// reader converts.
void BM_LoadWorkFile(benchmark::State& state, bool utf8) {
    const std::string path = (folder() / "load.txt").string();
    core::SaveWorkFile(splitList(), path);
    if (utf8) {
        std::ifstream in(path, std::ios::binary);
        std::string bytes{std::istreambuf_iterator<char>(in), {}};
        std::u16string text(bytes.size() / 2 - 1, u'\0');
        std::memcpy(text.data(), bytes.data() + 2, text.size() * 2);
        std::ofstream(path, std::ios::binary | std::ios::trunc) << utf16ToUtf8(text);
    }
    TMyStringList list;
    for (auto _ : state) {
        if (!core::LoadWorkFile(list, path) || list.count() != splitList().count())
            state.SkipWithError("load failed");
        state.PauseTiming();
        list.clear();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * fs::file_size(path)));
}
BENCHMARK_CAPTURE(BM_LoadWorkFile, utf16, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LoadWorkFile, utf8, true)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    fs::remove_all(folder());
    return 0;
}
