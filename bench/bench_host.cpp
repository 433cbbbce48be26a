// The stand-in host at the size of a large check: 1,000,000 lines of about 60 characters in
// 20 documents of 50 stories. Measures loading the session, and fetching every story's lines
// with one script per story (by name, and by position as the check asks) against one 'pcnt' call
// per line.
#include <benchmark/benchmark.h>

#include <string>

#include "host/standin_host.h"

namespace {

// The three sizes multiply to 20 * 50 * 1000 = 1,000,000 lines. The item counts of all benchmarks
// here use the same product, so their rates per line can be compared.
constexpr int kDocuments = 20;
constexpr int kStoriesPerDocument = 50;
constexpr int kLinesPerStory = 1000;

// Builds the JSON by hand. The words hold only letters, so nothing needs escaping; a word with a
// quote or backslash would break the session text.
std::string generateSession() {
    static constexpr const char* kWords[] = {"the",     "hyphen", "breaks", "across", "lines",   "of",
                                             "typeset", "text",   "in",     "long",   "columns", "where",
                                             "words",   "are",    "split",  "by",     "InDesign"};
    std::string json = R"({"format": "cesurix-session/1", "version": "CS5", "documents": [)";
    // A fixed start value gives the same text in every run, so results can be compared between
    // runs.
    unsigned next = 1;
    for (int d = 0; d < kDocuments; ++d) {
        // The comma goes before every element but the first, since JSON allows none after the
        // last.
        json += d ? "," : "";
        // Paths run from ch1.indd to ch20.indd. BM_LinesByScriptPerStory asks for the documents by
        // these names, so the two must change together.
        json += R"({"path": "/bench/ch)" + std::to_string(d + 1) + R"(.indd", "pages": ["1"], "stories": [)";
        for (int s = 0; s < kStoriesPerDocument; ++s) {
            json += s ? "," : "";
            json += R"({"lines": [)";
            for (int l = 0; l < kLinesPerStory; ++l) {
                std::string line;
                // Stops at 56 characters or more. The longest word with its space adds 9, so the
                // loop ends at 56 to 64 and the finished line, with "ham", has 59 to 67.
                while (line.size() < 56) {
                    // Unsigned arithmetic wraps by definition. The word is picked from the upper
                    // bits, because the low bits of such a generator repeat after short cycles.
                    next = next * 1103515245u + 12345u;
                    line += kWords[(next >> 16) % std::size(kWords)];
                    line += ' ';
                }
                line += "ham";
                json += l ? ",\"" : "\"";
                json += line;
                json += '"';
            }
            // One frame on the first page takes all lines of the story, so its count must equal
            // the number of lines written above.
            json += R"(], "frames": [{"page": 0, "lines": )" + std::to_string(kLinesPerStory) + "}]}";
        }
        json += "]}";
    }
    json += "]}";
    return json;
}

// Generated at the first call and kept, so the cost of building the text falls outside the timed
// loops.
const std::string& sessionText() {
    static const std::string text = generateSession();
    return text;
}

// One host for all benchmarks that fetch lines, loaded at first use. It keeps its state from one
// benchmark to the next, which makes their order matter.
StandinHost& sharedHost() {
    static const std::unique_ptr<StandinHost> host =
        StandinHost::loadText(sessionText(), "/bench", "bench.json");
    return *host;
}

void BM_LoadSession(benchmark::State& state) {
    const std::string& text = sessionText();
    for (auto _ : state) {
        // The host is local to the pass, so its destruction is timed along with the load.
        auto host = StandinHost::loadText(text, "/bench", "bench.json");
        benchmark::DoNotOptimize(host.get());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
    state.SetItemsProcessed(state.iterations() * kDocuments * kStoriesPerDocument * kLinesPerStory);
}
BENCHMARK(BM_LoadSession)->Unit(benchmark::kMillisecond)->Iterations(3);

// The check's own form, the document by its position: the host answers it without the engine
// while no other script has run in it, so this runs before the scripts by name.
void BM_LinesByPositionScriptPerStory(benchmark::State& state) {
    // Called for its effect alone: the host is loaded before the application is created and before
    // timing starts.
    sharedHost();
    const ObjectRef application = CreateInDesign(7);
    for (auto _ : state) {
        int64_t lines = 0;
        // Script positions start at 0, so the first script reads
        // app.documents[0].stories[0].lines.everyItem().contents.
        for (int d = 0; d < kDocuments; ++d) {
            for (int s = 0; s < kStoriesPerDocument; ++s) {
                const std::string script =
                    "app.documents[" + std::to_string(d) + "].stories[" + std::to_string(s) + "].lines.everyItem().contents";
                // The script is plain ASCII, so copying it character by character gives correct
                // UTF-16.
                const Variant result = application->call(
                    kDispDoScript, {Variant(std::u16string(script.begin(), script.end())), Variant(kScriptLanguageJavaScript)});
                // The result is an array with one element per line, so a full pass adds up to
                // 1,000,000.
                lines += static_cast<int64_t>(result.arraySize());
            }
        }
        benchmark::DoNotOptimize(lines);
    }
    state.SetItemsProcessed(state.iterations() * kDocuments * kStoriesPerDocument * kLinesPerStory);
}
// Benchmarks run in the order they are registered, so this line has to stay above the registration
// of BM_LinesByScriptPerStory.
BENCHMARK(BM_LinesByPositionScriptPerStory)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_LinesByScriptPerStory(benchmark::State& state) {
    StandinHost& host = sharedHost();
    const ObjectRef application = CreateInDesign(7);
    for (auto _ : state) {
        int64_t lines = 0;
        for (int d = 1; d <= kDocuments; ++d) {
            const std::string name = "ch" + std::to_string(d) + ".indd";
            // Documents are looked up by name here, counted from 1 as in ch1.indd, while the
            // stories below are still counted from 0.
            const std::u16string prefix =
                u"app.documents.item('" + std::u16string(name.begin(), name.end()) + u"').stories[";
            for (int s = 0; s < kStoriesPerDocument; ++s) {
                const std::string number = std::to_string(s);
                const std::u16string script =
                    prefix + std::u16string(number.begin(), number.end()) + u"].lines.everyItem().contents";
                const Variant result =
                    application->call(kDispDoScript, {Variant(script), Variant(kScriptLanguageJavaScript)});
                lines += static_cast<int64_t>(result.arraySize());
            }
        }
        // Empties the shared host's journal after each pass of 1,000 scripts, so that entries do
        // not pile up and weigh on later passes.
        host.journal().clear();
        benchmark::DoNotOptimize(lines);
    }
    state.SetItemsProcessed(state.iterations() * kDocuments * kStoriesPerDocument * kLinesPerStory);
}
BENCHMARK(BM_LinesByScriptPerStory)->Unit(benchmark::kMillisecond)->Iterations(3);

// Needs at least one item lookup and one text call for each line, against one call per story in
// the script forms. It sums characters instead of lines, but still reports lines as its items.
void BM_LinesByContentsPerLine(benchmark::State& state) {
    sharedHost();
    const ObjectRef application = CreateInDesign(7);
    for (auto _ : state) {
        int64_t characters = 0;
        const ObjectRef documents = application->getObject(kDispDocuments);
        // Collections reached through item() count from 1, unlike positions in scripts.
        for (int d = 1; d <= kDocuments; ++d) {
            const ObjectRef stories = documents->item(d)->getObject(kDispStories);
            for (int s = 1; s <= kStoriesPerDocument; ++s) {
                // The collection and its count are fetched once per story, so the inner loop pays
                // only for the item and its contents.
                const ObjectRef lines = stories->item(s)->getObject(kDispLines);
                const int count = lines->count();
                for (int l = 1; l <= count; ++l)
                    characters += static_cast<int64_t>(lines->item(l)->getText(kDispContents).size());
            }
        }
        benchmark::DoNotOptimize(characters);
    }
    state.SetItemsProcessed(state.iterations() * kDocuments * kStoriesPerDocument * kLinesPerStory);
}
BENCHMARK(BM_LinesByContentsPerLine)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
