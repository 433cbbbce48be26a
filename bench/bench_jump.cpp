// The jump to an occurrence in a book document of 200 story lines, and the entry texts of a
// word with many occurrences.

#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "commands/program_state.h"
#include "core/hyphenrec.h"
#include "core/occurrence_text.h"
#include "host/standin_host.h"
#include "indesign/jump.h"

namespace {

// Builds the session as JSON text: one open document whose first story is the single line "One"
// and whose second story holds the generated lines, plus a book that lists that document by the
// same path.
std::string bookSession() {
    std::string lines;
    // The separator goes before each line but the first, so the array has no trailing comma, which
    // JSON forbids.
    for (int i = 0; i < 200; ++i)
        lines += std::string(i ? ", " : "") + "\"line " + std::to_string(i + 1) + " of the story with a bro\"";
    return R"({"format": "cesurix-session/1", "version": "CS4", "documents": [
        {"path": "/bench/ch1.indd", "pages": ["1"], "stories": [{"lines": ["One"]}, {"lines": [)" +
           lines + R"(]}]}],
        "books": [{"path": "/bench/book.indb", "contents": ["/bench/ch1.indd"]}]})";
}

// Line 100 of story 2 of the book's first document, open in InDesign.
void BM_CBClickBookDocument(benchmark::State& state) {
    const std::unique_ptr<StandinHost> host = StandinHost::loadText(bookSession(), "/bench", "bench.json");
    ProgramState program;
    // CS4 is InDesign 6, so this agrees with the version in the session text.
    program.InDesignVersion = 6;
    hyphenrec rec;
    rec.story = 2;
    rec.line = 100;
    rec.bookdoc = 1;
    for (auto _ : state) {
        indesign::CBClick(program.LastFileCheck, program.InDesignVersion, host.get(), rec);
        // Emptied after each jump, inside the timed loop, so that entries from earlier iterations
        // do not pile up.
        host->journal().clear();
    }
}
BENCHMARK(BM_CBClickBookDocument)->Unit(benchmark::kMicrosecond);

void BM_OccurrenceTexts(benchmark::State& state) {
    std::vector<hyphenrec> records(static_cast<size_t>(state.range(0)));
    for (size_t i = 0; i < records.size(); ++i) {
        records[i].story = 1 + static_cast<int32_t>(i % 7);
        records[i].line = 1 + static_cast<int32_t>(i);
        // Records 0, 5, 10 and so on lie in a footnote; the rest carry -1 in both footnote fields.
        records[i].footnote = i % 5 == 0 ? 2 : -1;
        records[i].footnoteonpage = records[i].footnote == -1 ? -1 : 1;
        records[i].page = std::to_string(1 + i / 40);
        records[i].pageline = 1 + static_cast<int32_t>(i % 40);
    }
    const bool pagenumbers = state.range(1) != 0;
    for (auto _ : state) {
        for (const hyphenrec& rec : records)
            benchmark::DoNotOptimize(core::OccurrenceText(rec, pagenumbers));
    }
    // Counts records, not passes, so the rates for 20 and 10000 records compare directly.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_OccurrenceTexts)->Args({20, 0})->Args({20, 1})->Args({10000, 1});

} // namespace

BENCHMARK_MAIN();
