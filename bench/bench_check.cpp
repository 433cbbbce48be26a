// A check of a generated book of 20 documents and 1,000,000 story lines through the stand-in
// InDesign, with and without page numbers and the review, against the line-end analysis of the same lines
// alone. Counters: peak memory during the run above what was resident before it, and the size
// of the line texts (UTF-16), so the two can be compared. Beside the check, in the same run
// and alternating: Python's json reading the book's files, which the check must beat.

#include <malloc.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/reference_run.h"
#include "core/line_analysis.h"
#include "core/ordering.h"
#include "commands/check_commands.h"
#include "commands/ports.h"
#include "commands/program_state.h"
#include "commands/review_commands.h"
#include "commands/row_count_view.h"
#include "host/session_reader.h"
#include "indesign/script_text.h"
#include "host/standin_host.h"
#include "tests/support/check_window_fakes.h"
#include "tools/layout/generator.h"

namespace {

namespace fs = std::filesystem;

constexpr int kDocuments = 20;
constexpr long kLines = 1'000'000;

class QuietMessages final : public MessagePort {
public:
    void AddLine(const std::string& line) override { std::fprintf(stderr, "message: %s\n", line.c_str()); }
    void setAtCursor(bool) override {}
    int ShowError() override { return 6; }
    int ShowInfo() override { return 6; }
    int Ask() override { return 6; }
};

/// The generated book, made once into a folder kept between runs (generating it takes longer
/// than checking it).
const fs::path& bookFolder() {
    static const fs::path folder = [] {
        const fs::path dir = fs::temp_directory_path() / "cesurix-bench-check-book";
        if (!fs::exists(dir / "session.json"))
            layout::writeGeneratedBook(dir, kDocuments, kLines);
        return dir;
    }();
    return folder;
}

long residentKb(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string key = std::string(field) + ":";
    while (std::getline(status, line))
        if (line.rfind(key, 0) == 0)
            return std::stol(line.substr(key.size()));
    return 0;
}

/// Starts a new measurement of the peak resident size (Linux: writing 5 to clear_refs).
void resetPeak() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

struct Lines {
    std::vector<std::vector<std::u16string>> sequences; ///< story lines, cells, footnotes
    long storyLines = 0;
    double utf16Bytes = 0;
};

/// The line texts of every story, cell and footnote of the book, read from its files.
const Lines& bookLines() {
    static const Lines lines = [] {
        Lines out;
        for (int i = 1; i <= kDocuments; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "doc%02d.indd", i);
            const DocumentModel document = readDocumentFile((bookFolder() / name).string());
            for (const StoryModel& story : document.stories) {
                out.storyLines += static_cast<long>(story.lines.size());
                out.sequences.emplace_back(story.lines.begin(), story.lines.end());
                for (const TableModel& table : story.tables)
                    for (const TextFlowModel& cell : table.cells)
                        out.sequences.emplace_back(cell.lines.begin(), cell.lines.end());
                for (const TextFlowModel& footnote : story.footnotes)
                    out.sequences.emplace_back(footnote.lines.begin(), footnote.lines.end());
            }
        }
        for (const auto& sequence : out.sequences)
            for (const std::u16string& line : sequence)
                out.utf16Bytes += 2.0 * static_cast<double>(line.size());
        return out;
    }();
    return lines;
}

/// A check of the book as the window's button runs it, on a state of its own: in English, with
/// or without page numbers and the review.
struct BookCheck {
    commands::RowCountView view;
    ProgramState state{&view};
    testsupport::NullCheckWindow window;
    QuietMessages messages;

    BookCheck(bool pages, bool review) {
        state.CollationLocale = "en_US";
        state.Include.pagenumbers = pages;
        state.Review.on = review;
        state.Review.languages.front() = "en_US";
    }
    void run(StandinHost& host) {
        commands::CheckEnvironment env{state, window, messages, &host};
        commands::IdboekClick(env);
    }
};

void BM_CheckBook(benchmark::State& bench) {
    const bool pages = bench.range(0) != 0;
    const bool review = bench.range(1) != 0;
    const Lines& lines = bookLines();
    const std::unique_ptr<StandinHost> host = StandinHost::load((bookFolder() / "session.json").string());
    long peakKb = 0;
    int occurrences = 0;
    for (auto _ : bench) {
        bench.PauseTiming();
        malloc_trim(0); // what an earlier run freed is not counted as this run's
        const long before = residentKb("VmRSS");
        resetPeak();
        bench.ResumeTiming();
        {
            BookCheck check(pages, review);
            check.run(*host);
            occurrences = check.state.HyphenationCount;
            bench.PauseTiming();
            peakKb = std::max(peakKb, residentKb("VmHWM") - before);
            bench.ResumeTiming();
        }
    }
    bench.counters["story_lines"] = static_cast<double>(lines.storyLines);
    bench.counters["occurrences"] = occurrences;
    bench.counters["peak_extra_MB"] = static_cast<double>(peakKb) / 1024.0;
    bench.counters["line_text_MB"] = lines.utf16Bytes / (1024.0 * 1024.0);
    bench.counters["peak_per_text"] = static_cast<double>(peakKb) * 1024.0 / lines.utf16Bytes;
}
BENCHMARK(BM_CheckBook)
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->ArgNames({"pages", "review"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

/// The review alone (flags of every occurrence, accepted words looked for) of the book's list,
/// checked once with page numbers: what the review adds to BM_CheckBook, measured without the
/// check's noise.
void BM_ReviewOfBook(benchmark::State& bench) {
    const std::unique_ptr<StandinHost> host = StandinHost::load((bookFolder() / "session.json").string());
    BookCheck check(true, true);
    check.state.DefaultFolder = bookFolder().string() + "/";
    check.run(*host);
    for (auto _ : bench)
        commands::ReviewList(check.state, check.messages);
    bench.counters["occurrences"] = check.state.HyphenationCount;
    bench.counters["words"] = check.state.WordList.count();
}
BENCHMARK(BM_ReviewOfBook)->Unit(benchmark::kMillisecond)->Iterations(5);

/// What the review adds to a check of the book, with or without page numbers: checks without
/// and with it alternate in one run (each starting from memory returned to the system), so that
/// both meet the same load. review_adds = median with / median without - 1, in wall time and
/// (cpu_review_adds) in CPU time, which a busy machine blurs less; the time shown is that of
/// the checks with the review.
void BM_ReviewShareOfCheck(benchmark::State& bench) {
    const bool pages = bench.range(0) != 0;
    const std::unique_ptr<StandinHost> host = StandinHost::load((bookFolder() / "session.json").string());
    struct Times {
        std::vector<double> wall, cpu;
    } without, with;
    const auto check = [&](bool review) {
        malloc_trim(0);
        BookCheck bookCheck(pages, review);
        const auto start = std::chrono::steady_clock::now();
        const std::clock_t cpuStart = std::clock();
        bookCheck.run(*host);
        Times& times = review ? with : without;
        times.cpu.push_back(static_cast<double>(std::clock() - cpuStart) / CLOCKS_PER_SEC);
        times.wall.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    };
    bool reviewFirst = false;
    for (auto _ : bench) {
        // Which goes first changes each time: neither always meets the other's leftovers.
        check(reviewFirst);
        check(!reviewFirst);
        reviewFirst = !reviewFirst;
        bench.SetIterationTime(with.wall.back());
    }
    bench.counters["without_ms"] = 1000 * median(without.wall);
    bench.counters["with_ms"] = 1000 * median(with.wall);
    bench.counters["review_adds"] = median(with.wall) / median(without.wall) - 1;
    bench.counters["cpu_review_adds"] = median(with.cpu) / median(without.cpu) - 1;
}
BENCHMARK(BM_ReviewShareOfCheck)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("pages")
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(8);

/// What reading the book's files takes a short script: every JSON file through Python's json.
std::vector<std::string> pythonReadsBook() {
    std::vector<std::string> command{fs::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3", "-c",
                                     "import json, sys\n"
                                     "for name in sys.argv[1:]:\n"
                                     "    with open(name, 'rb') as f:\n"
                                     "        json.load(f)\n"};
    command.push_back((bookFolder() / "session.json").string());
    command.push_back((bookFolder() / "book.indb").string());
    for (int i = 1; i <= kDocuments; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "doc%02d.indd", i);
        command.push_back((bookFolder() / name).string());
    }
    return command;
}

/// The check of the book (without page numbers), host loading included, against Python's json
/// on the same files; ratio = check / Python, medians of the iterations, in wall and CPU time.
void BM_CheckAgainstPython(benchmark::State& bench) {
    const std::vector<std::string> python = pythonReadsBook();
    std::vector<double> ours, ourCpu, theirs, theirCpu;
    for (auto _ : bench) {
        const auto start = std::chrono::steady_clock::now();
        const std::clock_t cpuStart = std::clock();
        {
            const std::unique_ptr<StandinHost> host = StandinHost::load((bookFolder() / "session.json").string());
            BookCheck check(false, false);
            check.run(*host);
            benchmark::DoNotOptimize(check.state.WordList.count());
            // A command line ends here, leaving the list and the host to the system.
            ours.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
            ourCpu.push_back(static_cast<double>(std::clock() - cpuStart) / CLOCKS_PER_SEC);
        }
        bench.SetIterationTime(ours.back());
        const RunTimes reference = runProgram(python, "/dev/null");
        if (!reference.ok) {
            bench.SkipWithError("python3 could not read the book");
            break;
        }
        theirs.push_back(reference.wallSeconds);
        theirCpu.push_back(reference.cpuSeconds);
    }
    bench.counters["cpu_ms"] = 1000 * median(ourCpu);
    bench.counters["python_ms"] = 1000 * median(theirs);
    bench.counters["python_cpu_ms"] = 1000 * median(theirCpu);
    bench.counters["ratio"] = median(ours) / median(theirs);
    bench.counters["cpu_ratio"] = median(ourCpu) / median(theirCpu);
    bench.SetLabel("load + check book / python3 json.load of the same files");
}
BENCHMARK(BM_CheckAgainstPython)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

/// The stand-in's start: the session with the book and its ten open documents read.
void BM_LoadBookSession(benchmark::State& bench) {
    const fs::path session = bookFolder() / "session.json";
    for (auto _ : bench)
        benchmark::DoNotOptimize(StandinHost::load(session.string()));
}
BENCHMARK(BM_LoadBookSession)->Unit(benchmark::kMillisecond)->Iterations(5);

/// The host's share: the same walk and the same host calls as the check, without analysis.
void BM_HostFetchOnly(benchmark::State& bench) {
    const std::unique_ptr<StandinHost> host = StandinHost::load((bookFolder() / "session.json").string());
    long fetched = 0;
    for (auto _ : bench) {
        fetched = 0;
        const ObjectRef app = host->application();
        const ObjectRef contents = app->getObject(kDispBooks)->item(1)->getObject(kDispBookContents);
        const int32_t count = contents->count();
        for (int32_t d = 1; d <= count; ++d) {
            const std::u16string path = contents->item(d)->getText(kDispFullName);
            ObjectRef document;
            const ObjectRef documents = app->getObject(kDispDocuments);
            for (int32_t i = 1; i <= documents->count() && !document; ++i)
                if (documents->item(i)->getText(kDispFullName) == path)
                    document = documents->item(i);
            const bool opened = !document;
            if (opened)
                document = app->call(kDispOpen, {Variant(path), Variant(false)}).toObject();
            // The scripts name the document by its position, as the check's do.
            const ObjectRef open = app->getObject(kDispDocuments);
            int32_t position = 0;
            while (open->item(position + 1)->getText(kDispFullName) != path)
                ++position;
            const auto linesOf = [&app](std::u16string script) {
                return static_cast<long>(
                    app->call(kDispDoScript, {Variant(std::move(script)), Variant(kScriptLanguageJavaScript)})
                        .arraySize());
            };
            const ObjectRef stories = document->getObject(kDispStories);
            for (int32_t s = 1; s <= stories->count(); ++s) {
                const ObjectRef story = stories->item(s);
                if (story->getObject(kDispLines)->count() < 2)
                    continue;
                fetched += linesOf(StoryLinesScriptAt(position, s - 1));
                const ObjectRef tables = story->getObject(kDispTables);
                for (int32_t t = 1; t <= tables->count(); ++t) {
                    const ObjectRef cells = tables->item(t)->getObject(kDispCells);
                    for (int32_t c = 1; c <= cells->count(); ++c)
                        if (cells->item(c)->getObject(kDispLines)->count() >= 2)
                            fetched += linesOf(CellLinesScriptAt(position, s - 1, t - 1, c - 1));
                }
                const ObjectRef footnotes = story->getObject(kDispFootnotes);
                for (int32_t f = 1; f <= footnotes->count(); ++f)
                    if (footnotes->item(f)->getObject(kDispLines)->count() >= 2)
                        fetched += linesOf(FootnoteLinesScriptAt(position, s - 1, f - 1));
            }
            if (opened)
                document->call(kDispClose, {Variant(kSaveOptionNo), Variant::omitted()});
        }
    }
    bench.counters["lines_fetched"] = static_cast<double>(fetched);
}
BENCHMARK(BM_HostFetchOnly)->Unit(benchmark::kMillisecond)->Iterations(3);

/// The analysis of the same lines as the check, and the merge, without InDesign.
void BM_AnalysisAlone(benchmark::State& bench) {
    const bool merge = bench.range(0) != 0;
    const Lines& lines = bookLines();
    for (auto _ : bench) {
        commands::RowCountView view;
        ProgramState state(&view);
        state.CollationLocale = "en_US";
        QuietMessages messages;
        LineContext context(state.AnsiCodePage);
        for (const auto& sequence : lines.sequences) {
            context.PendingBreak = false;
            context.FootnoteRefLines.assign(64, 0);
            const std::span<const std::u16string> list(sequence);
            for (size_t i = 0; i < sequence.size(); ++i)
                core::AnalyseLine(list, static_cast<int>(i), false, context, state.WordList);
        }
        if (merge)
            commands::SortAndMerge(state, messages);
        benchmark::DoNotOptimize(state.WordList.count());
    }
    bench.counters["story_lines"] = static_cast<double>(lines.storyLines);
}
BENCHMARK(BM_AnalysisAlone)->Arg(0)->Arg(1)->ArgName("merge")->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
