// SortAndMerge of a million entries against GNU coreutils doing the same job (case-blind sort,
// count of equal words) on the same words under the same locale.
//
// The locale is CESURIX_BENCH_LOCALE, else en_US.UTF-8. It must exist for sort(1):
//   sed -i 's/^# en_US.UTF-8 UTF-8/en_US.UTF-8 UTF-8/' /etc/locale.gen && locale-gen
// (package `locales`). Without it both sides fall back to C.UTF-8 and the output says so.

#include <benchmark/benchmark.h>

#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include <sys/resource.h>
#include <unistd.h>

#include "bench/hyphenated_words.h"
#include "core/collation.h"
#include "core/ordering.h"
#include "commands/check_commands.h"
#include "tests/support/port_fakes.h"
#include "util/utf.h"

namespace {

constexpr int kEntries = 1'000'000;
constexpr int kDistinct = 150'000;

// The POSIX name for sort(1) and the ICU name for the collator, checked once.
struct BenchLocale {
    std::string posix;
    std::string icu;
};

const BenchLocale& benchLocale() {
    static const BenchLocale locale = [] {
        const char* wanted = std::getenv("CESURIX_BENCH_LOCALE");
        std::string posix = wanted && *wanted ? wanted : "en_US.UTF-8";
        if (!std::setlocale(LC_ALL, posix.c_str())) {
            std::fprintf(stderr, "locale %s is not installed; both sides use C.UTF-8\n", posix.c_str());
            posix = "C.UTF-8";
        }
        std::setlocale(LC_ALL, "C");
        std::string icu = posix.substr(0, posix.find_first_of(".@"));
        if (icu == "C" || icu == "POSIX")
            icu.clear();
        return BenchLocale{posix, icu};
    }();
    return locale;
}

const std::vector<std::u16string>& words() {
    static const std::vector<std::u16string> distinct = distinctHyphenatedWords(kDistinct);
    return distinct;
}

void BM_SortAndMerge(benchmark::State& state) {
    const WordCollator collator(benchLocale().icu);
    testsupport::NullMessages messages;
    int distinctAfter = 0;
    for (auto _ : state) {
        state.PauseTiming();
        TMyStringList list;
        fillOccurrences(list, words(), kEntries);
        int hyphenations = 0;
        state.ResumeTiming();
        commands::SortAndMerge(list, hyphenations, collator, messages);
        distinctAfter = list.count();
        state.PauseTiming();
        list.clear(); // the release of a million records is not the merge's work
        state.ResumeTiming();
    }
    state.counters["words"] = distinctAfter;
    state.SetLabel("locale " + benchLocale().posix);
}
BENCHMARK(BM_SortAndMerge)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_GnuSortUniq(benchmark::State& state) {
    char name[] = "/tmp/cesurix_bench_words_XXXXXX";
    const int fd = mkstemp(name);
    if (fd < 0) {
        state.SkipWithError("no temporary file");
        return;
    }
    close(fd);
    {
        TMyStringList list;
        fillOccurrences(list, words(), kEntries);
        std::ofstream out(name, std::ios::binary);
        for (int i = 0; i < list.count(); ++i)
            out << utf16ToUtf8(list.word(i)) << '\n';
    }
    const std::string command = "LC_ALL=" + benchLocale().posix + " sort -f " + name + " | LC_ALL=" +
                                benchLocale().posix + " uniq -ci > /dev/null";
    rusage before{};
    getrusage(RUSAGE_CHILDREN, &before);
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const int status = std::system(command.c_str());
        const auto end = std::chrono::steady_clock::now();
        if (status != 0) {
            state.SkipWithError("sort | uniq failed");
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    }
    rusage after{};
    getrusage(RUSAGE_CHILDREN, &after);
    const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    // The benchmark's own CPU column counts only this process; the work is in the children.
    state.counters["child_cpu_ms"] = benchmark::Counter(
        1000 * (seconds(after.ru_utime) - seconds(before.ru_utime) + seconds(after.ru_stime) -
                seconds(before.ru_stime)) / static_cast<double>(state.iterations()));
    std::remove(name);
    state.SetLabel("sort -f | uniq -ci, locale " + benchLocale().posix);
}
BENCHMARK(BM_GnuSortUniq)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

} // namespace

BENCHMARK_MAIN();
