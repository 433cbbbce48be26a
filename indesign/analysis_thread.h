#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "core/collation.h"
#include "core/line_analysis.h"
#include "core/ordering.h"
#include "indesign/automation.h"

class TMyStringList;

namespace indesign {

/// The analysis of a walk's line sequences on a thread of its own, in the order they are sent,
/// while the walk asks InDesign for the next ones: InDesign answers from another process, so
/// the walk mostly waits, and the analysis need not wait with it.
///
/// The list, the context and the merge are the thread's from a send or an endStory until the
/// next wait() returns. A sequence that raises ends the analysis of its story, as an error inside
/// a story does in the walk: its later sequences and its fold are passed over.
///
/// For a walk with the page pass there is no thread: the page pass reads a story's entries by
/// their place as soon as its lines are read, so everything is analysed and folded at once on
/// the calling thread; handing each story over and back would only add waits.
class AnalysisThread final {
public:
    /// Appends to `list`. With `mergeLocale`, merges ahead (core::MergeAhead) with a collator of
    /// that locale that only the analysis uses. `forPages`: for a walk with the page pass.
    AnalysisThread(int ansiCodePage, TMyStringList& list, const std::optional<std::string>& mergeLocale,
                   bool forPages);
    /// Waits for what was sent, then ends the thread.
    ~AnalysisThread();
    AnalysisThread(const AnalysisThread&) = delete;
    AnalysisThread& operator=(const AnalysisThread&) = delete;

    /// The answer of a script for the lines of a sequence of story `story` (a count of the
    /// walk's: a new value starts a story), placed as `place` says (its story, document, table,
    /// cell, footnote, language and discretionary option). Story lines end with no final line;
    /// in a cell or a footnote the last line only completes a break. The occurrences go to the
    /// merge's entries as they are found (MergeAhead::absorb), except for the page pass, which
    /// reads the story's entries by their place. Throws as Variant::appendTexts for an answer
    /// that is not an array of texts, before anything is analysed.
    void sendLines(uint32_t story, bool storyLines, Variant answer, const LineContext& place);
    /// Story `story` ended without an error on the walk's side: when merging ahead, its entries
    /// from `unfolded` on (-1: from where the last fold ended) are folded into the earlier ones.
    void endStory(uint32_t story, int32_t unfolded = -1);
    /// Waits until everything sent is analysed.
    void wait();

    // Only after wait(), until the next send or endStory.
    /// Whether an error ended the analysis of story `story`.
    bool failed(uint32_t story) const { return m_failedStory == story; }
    const LineContext& context() const { return m_context; }
    /// Where the entries not yet folded start (all of them without a merge).
    int32_t& rangeStart() { return m_rangeStart; }

private:
    /// The fields of a LineContext that say where a sequence lies, carried with it.
    struct Place {
        int32_t story = -1, document = -1, table = -1, cell = -1, footnote = -1;
        uint8_t language = 0;
        bool discretionary = false;

        static Place of(const LineContext& context);
        void into(LineContext& context) const;
    };
    struct Job {
        uint32_t story = 0;
        enum class Kind { StoryLines, Sequence, StoryEnd } kind = Kind::Sequence;
        Variant answer;
        std::vector<std::u16string_view> lines; ///< where `answer` holds them
        size_t units = 0;
        Place place;
        int32_t unfolded = -1;
    };
    void flush();
    void run();
    void analyse(const Job& job);

    TMyStringList& m_list;
    LineContext m_context;
    std::optional<WordCollator> m_collator;
    std::optional<core::MergeAhead> m_mergeAhead;
    int32_t m_rangeStart = 0;
    uint32_t m_story = 0;
    uint32_t m_failedStory = 0;
    bool m_forPages;

    std::mutex m_mutex;
    std::condition_variable m_sent;     ///< a job arrived, or the end
    std::condition_variable m_analysed; ///< a job is done
    std::deque<std::unique_ptr<Job>> m_jobs; ///< the first is being analysed
    std::vector<std::unique_ptr<Job>> m_done; ///< analysed, for the sending thread to release
    size_t m_queuedUnits = 0;
    bool m_ending = false;
    std::vector<std::unique_ptr<Job>> m_batch; ///< made, not yet handed over
    std::thread m_thread;
};

} // namespace indesign
