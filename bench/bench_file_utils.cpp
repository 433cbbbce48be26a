// Throughput of joining list files and of the paced copy, on files in the temporary folder.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include "util/file_utils.h"

namespace fs = std::filesystem;

namespace {

// A folder of its own for each benchmark run. The benchmarks declare it first, so it is destroyed
// after everything else in them.
class TempFolder {
public:
    TempFolder() {
        // mkdtemp replaces the six X in place, so the string must be writable and holds the real
        // folder name afterwards.
        std::string pattern = (fs::temp_directory_path() / "cesurix-bench-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) {
            throw std::runtime_error("cannot create a temporary folder");
        }
        m_path = pattern;
    }
    // A copy would name the same folder, and the first of the two destroyed would delete it under
    // the other.
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    ~TempFolder() { fs::remove_all(m_path); }

    // Replaces a file of that name. The stream is a temporary, closed at the end of its statement,
    // so the content is written out before the path is returned.
    std::string file(const std::string& name, size_t bytes) const {
        const std::string path = (m_path / name).string();
        std::ofstream(path, std::ios::binary) << std::string(bytes, 'x');
        return path;
    }
    // Only builds the name and creates nothing.
    std::string path(const std::string& name) const { return (m_path / name).string(); }

private:
    fs::path m_path;
};

// Four work files of the given size joined into one, as loading several list files does.
void BM_JoinFiles(benchmark::State& state) {
    const TempFolder folder;
    const auto bytes = static_cast<size_t>(state.range(0));
    std::vector<std::string> sources;
    for (int i = 0; i < 4; ++i) {
        sources.push_back(folder.file("list" + std::to_string(i) + ".txt", bytes));
    }
    const std::string target = folder.path("{caftmp}.txt");
    for (auto _ : state) {
        // A fresh list for each call, so every pass starts from the same four sources whatever
        // happens to the list.
        std::vector<std::string> list = sources;
        benchmark::DoNotOptimize(JoinFiles(target, list));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 4 * state.range(0));
}
// Rates use wall time, because time spent waiting for the disk would not show up as CPU time.
BENCHMARK(BM_JoinFiles)->Arg(64 << 10)->Arg(4 << 20)->Unit(benchmark::kMillisecond)->UseRealTime();

// The target among its own sources: one extra copy of it first.
void BM_JoinFilesIntoASource(benchmark::State& state) {
    const TempFolder folder;
    const auto bytes = static_cast<size_t>(state.range(0));
    const std::string other = folder.file("other.txt", bytes);
    const std::string target = folder.path("joined.txt");
    for (auto _ : state) {
        state.PauseTiming();
        // The last pass left the joined text in this file. Without the rewrite a 4 MiB source
        // would be 8 MiB in the second pass and 12 MiB in the third. It is done while the timer is
        // paused.
        folder.file("joined.txt", bytes);
        std::vector<std::string> list{target, other};
        state.ResumeTiming();
        benchmark::DoNotOptimize(JoinFiles(target, list));
    }
    // Three times the size: the extra copy of the target, then the two sources joined, so 12 MiB a
    // pass for files of 4 MiB.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 3 * state.range(0));
}
BENCHMARK(BM_JoinFilesIntoASource)->Arg(4 << 20)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CopyOneFile(benchmark::State& state) {
    const TempFolder folder;
    const std::string source = folder.file("source.txt", static_cast<size_t>(state.range(0)));
    // Neither the folder "copy" nor the file exists before the first call.
    const std::string destination = folder.path("copy/destination.txt");
    for (auto _ : state) {
        benchmark::DoNotOptimize(CopyOneFile(source, destination));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_CopyOneFile)->Arg(64 << 10)->Arg(16 << 20)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
