// The line-end analysis over a story of a million lines of prose, against a pass that only
// reads every character once; and the memory the word list holds per occurrence.

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/line_analysis.h"
#include "core/word_list.h"

namespace {

constexpr int kStoryLines = 1'000'000;
constexpr int kOccurrences = 1'000'000;
constexpr size_t kLineLength = 60;

// Deterministic, so every run analyses the same story.
class Random final {
public:
    uint32_t next() {
        m_state ^= m_state << 13;
        m_state ^= m_state >> 7;
        m_state ^= m_state << 17;
        return static_cast<uint32_t>(m_state >> 32);
    }
    /// True with the given chance in percent.
    bool percent(uint32_t chance) { return next() % 100 < chance; }
    uint32_t below(uint32_t n) { return next() % n; }

private:
    uint64_t m_state = 0x9E3779B97F4A7C15ull;
};

const char16_t* const kSyllables[] = {
    u"ham", u"bur", u"ger", u"stand", u"ka",   u"ter",  u"in",   u"on", u"re", u"de",  u"ment",  u"tion",
    u"al",  u"ly",  u"ing", u"ver",   u"sche", u"lijk", u"heid", u"be", u"ge", u"ont", u"wa",    u"ter",
    u"mo",  u"der", u"ne",  u"pro",   u"gram", u"ma",   u"ti",   u"ca", u"é",  u"ü",   u"ström", u"co",
};
constexpr size_t kSyllableCount = sizeof kSyllables / sizeof kSyllables[0];

// A word as a list of syllables, so that it can be broken between two of them.
std::vector<std::u16string> makeWord(Random& random) {
    std::vector<std::u16string> syllables(1 + random.below(4));
    for (auto& s : syllables)
        s = kSyllables[random.below(kSyllableCount)];
    if (random.percent(8))
        syllables.front()[0] = static_cast<char16_t>(syllables.front()[0] - u'a' + u'A');
    return syllables;
}

std::u16string joined(const std::vector<std::u16string>& syllables, size_t from, size_t to) {
    std::u16string out;
    for (size_t i = from; i < to; ++i)
        out += syllables[i];
    return out;
}

// Lines of about kLineLength characters. breakPercent of them end inside a word (one in ten
// of those at a discretionary hyphen), and the next line starts with the rest of it; the
// others end with a space or punctuation. Some hold footnote markers, no-break spaces and
// possessives.
std::vector<std::u16string> makeStory(int lineCount, uint32_t breakPercent) {
    Random random;
    std::vector<std::u16string> lines;
    lines.reserve(lineCount);
    std::u16string carried;
    for (int n = 0; n < lineCount; ++n) {
        std::u16string line = carried;
        carried.clear();
        if (!line.empty())
            line += random.percent(15) ? u"., " : u" ";
        while (true) {
            std::vector<std::u16string> word = makeWord(random);
            const std::u16string whole = joined(word, 0, word.size());
            if (line.size() + whole.size() > kLineLength) {
                if (random.percent(breakPercent)) {
                    if (word.size() < 2)
                        word.push_back(kSyllables[random.below(kSyllableCount)]);
                    const size_t split = 1 + random.below(static_cast<uint32_t>(word.size() - 1));
                    line += joined(word, 0, split);
                    if (random.percent(10))
                        line += u'\u00AD';
                    carried = joined(word, split, word.size());
                } else {
                    line += random.percent(30) ? u"." : u" ";
                }
                break;
            }
            line += whole;
            if (random.percent(3))
                line += u"\u2019s";
            if (random.percent(2))
                line += u'\u0004';
            if (random.percent(6))
                line += u',';
            line += random.percent(4) ? u'\u00A0' : u' ';
        }
        lines.push_back(std::move(line));
    }
    return lines;
}

// One story at a time: each is some 150 MB.
const std::vector<std::u16string>& story(uint32_t breakPercent) {
    static uint32_t madeFor = 0;
    static std::vector<std::u16string> lines;
    if (lines.empty() || madeFor != breakPercent) {
        lines = makeStory(kStoryLines, breakPercent);
        madeFor = breakPercent;
    }
    return lines;
}

void BM_ReadEveryCharacter(benchmark::State& state) {
    const auto& lines = story(static_cast<uint32_t>(state.range(0)));
    for (auto _ : state) {
        uint64_t sum = 0;
        for (const std::u16string& line : lines) {
            for (char16_t c : line)
                sum += c;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(lines.size()));
}

void BM_AnalyseLine(benchmark::State& state) {
    const auto& lines = story(static_cast<uint32_t>(state.range(0)));
    TMyStringList wordList;
    for (auto _ : state) {
        LineContext context;
        context.discretionary = true;
        for (int i = 0; i < static_cast<int>(lines.size()); ++i)
            core::AnalyseLine(lines, i, false, context, wordList);
        state.PauseTiming();
        state.counters["occurrences"] = wordList.count();
        wordList.clear();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(lines.size()));
}

size_t heapInUse() {
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

// Every line ends inside a word that the next line completes, so each line adds one entry.
// The broken words have two to five syllables, split between two of them.
void BM_WordListBytesPerOccurrence(benchmark::State& state) {
    Random random;
    std::vector<std::u16string> lines;
    lines.reserve(kOccurrences + 1);
    std::u16string secondPart = u"start";
    for (int n = 0; n <= kOccurrences; ++n) {
        std::vector<std::u16string> word;
        while (word.size() < 2)
            word = makeWord(random);
        if (random.percent(50))
            word.push_back(kSyllables[random.below(kSyllableCount)]);
        const size_t split = 1 + random.below(static_cast<uint32_t>(word.size() - 1));
        lines.push_back(secondPart + u" and so on the " + joined(word, 0, split));
        secondPart = joined(word, split, word.size());
    }
    for (auto _ : state) {
        TMyStringList wordList;
        LineContext context;
        const size_t before = heapInUse();
        for (int i = 0; i < static_cast<int>(lines.size()); ++i)
            core::AnalyseLine(lines, i, false, context, wordList);
        const size_t after = heapInUse();
        state.counters["occurrences"] = wordList.count();
        state.counters["bytes_per_occurrence"] =
            static_cast<double>(after - before) / static_cast<double>(wordList.count());
        state.PauseTiming();
        wordList.clear();
        state.ResumeTiming();
    }
}

} // namespace

// Each analysis right after its baseline, on the same story; the argument is the share of
// lines, in percent, that end inside a word.
int main(int argc, char** argv) {
    for (const int breakPercent : {12, 30}) {
        benchmark::RegisterBenchmark("BM_ReadEveryCharacter", BM_ReadEveryCharacter)
            ->Arg(breakPercent)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("BM_AnalyseLine", BM_AnalyseLine)
            ->Arg(breakPercent)
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::RegisterBenchmark("BM_WordListBytesPerOccurrence", BM_WordListBytesPerOccurrence)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
