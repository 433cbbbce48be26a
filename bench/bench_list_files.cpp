// The three list files written and the work file read back, for a million occurrences.
// Throughput is in bytes of the file (UTF-16) per second; each write includes its fsync.
// Beside them, in the same run and alternating: the save command against one write of the
// same bytes per file, and `cesurix-check open FILE --save` against the pipeline a user would
// run instead (iconv | awk | sort -f | uniq -ci) under the same locale (C.UTF-8, ICU's root).

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "bench/hyphenated_words.h"
#include "bench/reference_run.h"
#include "core/collation.h"
#include "commands/save_command.h"
#include "core/list_file_output.h"
#include "core/list_files.h"
#include "core/list_prefetch.h"
#include "core/ordering.h"
#include "commands/check_commands.h"
#include "commands/list_commands.h"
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

// A merged list of 150,000 words as a check leaves it, saved into the benchmarks' folder.
void mergedListToSave(ProgramState& program, MessagePort& messages) {
    program.CollationLocale = "en_US";
    program.DefaultFolder = folder().string() + "/";
    fillOccurrences(program.WordList, distinctHyphenatedWords(150'000), kOccurrences);
    commands::SortAndMerge(program, messages);
}

void BM_SaveLists(benchmark::State& state) {
    testsupport::NullMessages messages;
    ProgramState program;
    mergedListToSave(program, messages);
    for (auto _ : state)
        commands::SaveLists(program, messages);
    int64_t bytes = 0;
    for (const char* name : {kWorkFileName, kPerPageFileName, kAlphabeticFileName})
        bytes += static_cast<int64_t>(fs::file_size(folder() / name));
    state.SetBytesProcessed(state.iterations() * bytes);
    state.SetLabel("split, page order, merge and the three files");
}
BENCHMARK(BM_SaveLists)->Unit(benchmark::kMillisecond)->Iterations(3);

// Writes the bytes with one write, made durable as the save makes its files.
bool writeOnce(const std::string& path, const std::string& bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    const bool ok = ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()) && ::fsync(fd) == 0;
    return ::close(fd) == 0 && ok;
}

std::string fileBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The save command (split, page order, merge, three files) beside writing its three files'
// bytes with one write each; ratio = save / writes, medians of the iterations.
void BM_SaveAgainstWrites(benchmark::State& state) {
    testsupport::NullMessages messages;
    ProgramState program;
    mergedListToSave(program, messages);
    std::vector<double> saves;
    std::vector<double> writes;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        commands::SaveLists(program, messages);
        saves.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        state.SetIterationTime(saves.back());
        std::vector<std::string> contents;
        for (const char* name : {kWorkFileName, kPerPageFileName, kAlphabeticFileName})
            contents.push_back(fileBytes(folder() / name));
        start = std::chrono::steady_clock::now();
        for (size_t f = 0; f < contents.size(); ++f)
            if (!writeOnce((folder() / ("written" + std::to_string(f))).string(), contents[f]))
                state.SkipWithError("write failed");
        writes.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    state.counters["writes_ms"] = 1000 * median(writes);
    state.counters["ratio"] = median(saves) / median(writes);
    state.SetLabel("save command / one write per file");
}
BENCHMARK(BM_SaveAgainstWrites)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

// The command line a user runs on a work file of a million occurrences, against the pipeline.
// The program is the one built beside this benchmark, or CESURIX_CHECK when set.
void openAgainstPipeline(benchmark::State& state, bool save) {
    const char* chosen = std::getenv("CESURIX_CHECK");
    const std::string program = chosen && *chosen ? chosen : CESURIX_CHECK_PROGRAM;
    const std::string workFile = (folder() / "million.txt").string();
    const std::string out = (folder() / "saved").string();
    core::SaveWorkFile(splitList(), workFile);
    const std::vector<std::string> locale{"LC_ALL=C.UTF-8"};
    std::vector<std::string> check{program, "-q", "open", workFile};
    if (save)
        check.insert(check.end(), {"--save", "--out", out});
    const std::vector<std::string> pipeline{"/bin/sh", "-c",
                                            "iconv -f UTF-16 -t UTF-8 \"$1\" | awk 'NR % 2' | sort -f | uniq -ci",
                                            "sh", workFile};
    std::vector<double> ours, ourCpu, theirs, theirCpu;
    for (auto _ : state) {
        const RunTimes a = runProgram(check, "/dev/null", locale);
        const RunTimes b = runProgram(pipeline, "/dev/null", locale);
        if (!a.ok || !b.ok) {
            state.SkipWithError(a.ok ? "the pipeline failed" : "cesurix-check failed");
            break;
        }
        ours.push_back(a.wallSeconds);
        ourCpu.push_back(a.cpuSeconds);
        theirs.push_back(b.wallSeconds);
        theirCpu.push_back(b.cpuSeconds);
        state.SetIterationTime(a.wallSeconds);
    }
    state.counters["cpu_ms"] = 1000 * median(ourCpu);
    state.counters["pipeline_ms"] = 1000 * median(theirs);
    state.counters["pipeline_cpu_ms"] = 1000 * median(theirCpu);
    state.counters["ratio"] = median(ours) / median(theirs);
    state.counters["cpu_ratio"] = median(ourCpu) / median(theirCpu);
    state.SetLabel(save ? "open + merge + save / iconv | awk | sort -f | uniq -ci"
                        : "open + merge, rows printed / iconv | awk | sort -f | uniq -ci");
}

void BM_OpenMergeSaveAgainstPipeline(benchmark::State& state) {
    openAgainstPipeline(state, true);
}
// Nine runs of each, one after the other: on a shared machine a run can take twice as long as
// the one before, and the median of five moved by a tenth between runs a minute apart.
constexpr int kRunsAgainstPipeline = 9;
BENCHMARK(BM_OpenMergeSaveAgainstPipeline)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(kRunsAgainstPipeline);

// The same without the save: reading, merging and printing the rows alone.
void BM_OpenMergeAgainstPipeline(benchmark::State& state) {
    openAgainstPipeline(state, false);
}
BENCHMARK(BM_OpenMergeAgainstPipeline)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(kRunsAgainstPipeline);

// What a new check or load does first to the list it replaces: a merged million occurrences
// (150,000 words) released by clear(), or (for comparison) entry by entry in list order.
void BM_ReleaseList(benchmark::State& state) {
    const bool byClear = state.range(0) != 0;
    testsupport::NullMessages messages;
    for (auto _ : state) {
        state.PauseTiming();
        TMyStringList list;
        fillOccurrences(list, distinctHyphenatedWords(150'000), kOccurrences);
        int hyphenations = 0;
        commands::SortAndMerge(list, hyphenations, WordCollator("en_US"), messages);
        state.ResumeTiming();
        if (!byClear)
            for (int i = 0; i < list.count(); ++i)
                list.takeOccurrences(i).reset();
        list.clear();
    }
    state.SetLabel(byClear ? "clear()" : "in list order");
}
BENCHMARK(BM_ReleaseList)->Arg(0)->Arg(1)->ArgName("clear")->Unit(benchmark::kMillisecond)->Iterations(3);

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

// What the open command does with a work file: read it and merge it, by the reader that merges
// as it reads (1) or by reading one entry per pair and merging them after (0).
void BM_OpenWorkFile(benchmark::State& state) {
    const bool whileReading = state.range(0) != 0;
    const std::string path = (folder() / "open.txt").string();
    core::SaveWorkFile(splitList(), path);
    const WordCollator collator("en_US");
    TMyStringList list;
    for (auto _ : state) {
        int hyphenations = 0;
        const bool loaded = whileReading ? core::LoadMergedWorkFile(list, path, hyphenations, collator)
                                         : core::LoadWorkFile(list, path) && core::SortAndMerge(list, hyphenations, collator);
        if (!loaded || hyphenations != kOccurrences)
            state.SkipWithError("open failed");
        state.PauseTiming();
        list.clear();
        state.ResumeTiming();
    }
    state.SetLabel(whileReading ? "merged while read" : "read, then merged");
}
BENCHMARK(BM_OpenWorkFile)->Arg(0)->Arg(1)->ArgName("while_reading")->Unit(benchmark::kMillisecond)->Iterations(3);

// The work file of the split list with its first word lengthened until the line after the
// middle of its text is a record line (inPair) or a word line.
std::string workFileWithMiddle(bool inPair) {
    const fs::path path = folder() / (inPair ? "middle_in_pair.txt" : "middle_between_pairs.txt");
    core::SaveWorkFile(splitList(), path.string());
    const std::string bytes = fileBytes(path);
    std::u16string text(bytes.size() / 2 - 1, u'\0');
    std::memcpy(text.data(), bytes.data() + 2, text.size() * 2);
    const size_t firstLineEnd = text.find(u'\r');
    for (size_t padding = 0;; padding += 2) {
        std::u16string padded = text;
        padded.insert(firstLineEnd, padding, u'x');
        const size_t lineStart = padded.find(u'\n', padded.size() / 2) + 1;
        const std::u16string_view line =
            std::u16string_view(padded).substr(lineStart, padded.find(u'\r', lineStart) - lineStart);
        if (core::HasRecordShape(line) == inPair) {
            std::ofstream out(path, std::ios::binary | std::ios::trunc);
            out.write(bytes.data(), 2);
            out.write(reinterpret_cast<const char*>(padded.data()),
                      static_cast<std::streamsize>(2 * padded.size()));
            return path.string();
        }
    }
}

// The merged open of two work files alike but for where the middle of the text falls: between
// two pairs (0) or inside one (1). Both are read in two halves at once, so they take as long.
void BM_OpenWorkFileMiddle(benchmark::State& state) {
    const std::string path = workFileWithMiddle(state.range(0) != 0);
    const WordCollator collator("en_US");
    TMyStringList list;
    // Once untimed, so that neither file pays for the first use of the memory.
    int unused = 0;
    core::LoadMergedWorkFile(list, path, unused, collator);
    list.clear();
    for (auto _ : state) {
        int hyphenations = 0;
        if (!core::LoadMergedWorkFile(list, path, hyphenations, collator) || hyphenations != kOccurrences)
            state.SkipWithError("open failed");
        state.PauseTiming();
        list.clear();
        state.ResumeTiming();
    }
    state.SetLabel(state.range(0) != 0 ? "middle inside a pair" : "middle between pairs");
}
BENCHMARK(BM_OpenWorkFileMiddle)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("in_pair")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

// The save's page order of a merged million occurrences (150,000 words): the order itself, each
// word's occurrences grouped from it, and the list put in that order, which after the first
// iteration finds every word already in order.
void BM_PageOrder(benchmark::State& state) {
    TMyStringList& list = mergedList();
    for (auto _ : state) {
        core::OccurrenceRefs spare;
        const core::OccurrenceRefs order = core::OccurrencesByPageLine(list, &spare);
        const core::EntryRuns runs = core::GroupByEntry(static_cast<size_t>(list.count()), order, std::move(spare));
        core::ApplyOccurrenceOrder(list, runs);
        benchmark::DoNotOptimize(runs.refs.data());
    }
    state.SetItemsProcessed(state.iterations() * kOccurrences);
}
BENCHMARK(BM_PageOrder)->Unit(benchmark::kMillisecond)->Iterations(5);

// The text of the save's two reports made from the page order of a merged million occurrences
// (150,000 words), as the save makes them, into /dev/null: the making alone, without the disk.
void BM_ReportText(benchmark::State& state) {
    const bool perPage = state.range(0) != 0;
    TMyStringList& list = mergedList();
    core::OccurrenceRefs spare;
    const core::OccurrenceRefs order = core::OccurrencesByPageLine(list, &spare);
    const core::EntryRuns runs = core::GroupByEntry(static_cast<size_t>(list.count()), order, std::move(spare));
    const int fd = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    for (auto _ : state) {
        Utf16Output out(fd);
        if (perPage)
            core::writePerPageText(list, order, out);
        else
            core::writeAlphabeticText(list, runs, out);
        out.flush();
    }
    ::close(fd);
    state.SetItemsProcessed(state.iterations() * kOccurrences);
    state.SetLabel(perPage ? "per page" : "alphabetic");
}
BENCHMARK(BM_ReportText)->Arg(1)->Arg(0)->ArgName("per_page")->Unit(benchmark::kMillisecond)->Iterations(5);

// The rows that `cesurix-check` prints for a merged million occurrences (150,000 words): made
// in UTF-8 straight away, or (for comparison) as the shown UTF-16 text converted row by row;
// each row's records asked for ahead, as the command line does.
void BM_RowText(benchmark::State& state) {
    const bool direct = state.range(0) != 0;
    ProgramState program;
    testsupport::NullMessages messages;
    mergedListToSave(program, messages);
    size_t bytes = 0;
    for (auto _ : state) {
        std::string rows;
        for (int row = 0; row < program.WordList.count(); ++row) {
            core::prefetchAhead(program.WordList, row);
            if (direct)
                commands::AppendRowText(rows, program, row);
            else
                rows += utf16ToUtf8(commands::VSGetText(program, row));
            rows += '\n';
        }
        bytes = rows.size();
        benchmark::DoNotOptimize(rows.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
    state.SetLabel(direct ? "UTF-8 straight away" : "UTF-16, then converted");
}
BENCHMARK(BM_RowText)->Arg(0)->Arg(1)->ArgName("direct")->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    fs::remove_all(folder());
    return 0;
}
