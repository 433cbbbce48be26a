#include "indesign/analysis_thread.h"

#include <exception>
#include <span>

#include "core/word_list.h"

namespace indesign {

namespace {

// The text waiting for the analysis is kept to a few stories' worth, however far ahead the
// walk is: a book is not held twice.
constexpr size_t kMostQueuedUnits = size_t{4} << 20;

} // namespace

AnalysisThread::Place AnalysisThread::Place::of(const LineContext& context) {
    return {context.story,    context.document, context.table, context.cell, context.footnote,
            context.language, context.discretionary};
}

void AnalysisThread::Place::into(LineContext& context) const {
    context.story = story;
    context.document = document;
    context.table = table;
    context.cell = cell;
    context.footnote = footnote;
    context.language = language;
    context.discretionary = discretionary;
}

AnalysisThread::AnalysisThread(int ansiCodePage, TMyStringList& list, const std::optional<std::string>& mergeLocale,
                               bool forPages)
    : m_list(list), m_context(ansiCodePage), m_forPages(forPages) {
    // A collator of its own, not this thread's (WordCollator::forThread): a collator is not
    // shared between threads, and one kept for a thread goes with the thread's end, which
    // mingw's runtime does not always survive.
    if (mergeLocale) {
        m_collator.emplace(*mergeLocale);
        m_mergeAhead.emplace(*m_collator);
        // The page pass reads a story's entries by their place: nothing is absorbed for it.
        if (!m_forPages)
            m_context.mergeAhead = &*m_mergeAhead;
    }
    if (!m_forPages)
        m_thread = std::thread([this] { run(); });
}

AnalysisThread::~AnalysisThread() {
    if (!m_thread.joinable())
        return;
    {
        std::lock_guard lock(m_mutex);
        m_ending = true;
    }
    m_sent.notify_one();
    m_thread.join();
}

void AnalysisThread::sendLines(uint32_t story, bool storyLines, Variant answer, const LineContext& place) {
    auto job = std::make_unique<Job>();
    job->story = story;
    job->kind = storyLines ? Job::Kind::StoryLines : Job::Kind::Sequence;
    // The views are taken where the job keeps the answer, which stays put until it is done.
    job->answer = std::move(answer);
    job->answer.appendTexts(job->lines);
    job->place = Place::of(place);
    if (m_forPages) {
        analyse(*job);
        return;
    }
    for (const std::u16string_view line : job->lines)
        job->units += line.size();
    // A story's lines go at once; the many small sequences of its cells and footnotes wait
    // for its end, so that the thread is woken once for them, not for each.
    m_batch.push_back(std::move(job));
    if (storyLines)
        flush();
}

void AnalysisThread::endStory(uint32_t story, int32_t unfolded) {
    auto job = std::make_unique<Job>();
    job->story = story;
    job->kind = Job::Kind::StoryEnd;
    job->unfolded = unfolded;
    if (m_forPages) {
        analyse(*job);
        return;
    }
    m_batch.push_back(std::move(job));
    flush();
}

void AnalysisThread::flush() {
    if (m_batch.empty())
        return;
    std::vector<std::unique_ptr<Job>> done;
    std::unique_lock lock(m_mutex);
    m_analysed.wait(lock, [this] { return m_jobs.empty() || m_queuedUnits <= kMostQueuedUnits; });
    for (std::unique_ptr<Job>& job : m_batch) {
        m_queuedUnits += job->units;
        m_jobs.push_back(std::move(job));
    }
    done.swap(m_done);
    lock.unlock();
    m_batch.clear();
    m_sent.notify_one();
}

void AnalysisThread::wait() {
    flush();
    std::vector<std::unique_ptr<Job>> done;
    std::unique_lock lock(m_mutex);
    m_analysed.wait(lock, [this] { return m_jobs.empty(); });
    done.swap(m_done);
}

void AnalysisThread::run() {
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_sent.wait(lock, [this] { return !m_jobs.empty() || m_ending; });
        if (m_jobs.empty())
            break;
        const Job& job = *m_jobs.front();
        lock.unlock();
        analyse(job);
        lock.lock();
        m_queuedUnits -= job.units;
        // Released by the thread that made it: a release from another thread contends for
        // the allocator's lock.
        m_done.push_back(std::move(m_jobs.front()));
        m_jobs.pop_front();
        m_analysed.notify_all();
    }
}

void AnalysisThread::analyse(const Job& job) {
    if (job.story == m_failedStory)
        return;
    if (job.story != m_story) {
        m_story = job.story;
        core::DiscardPendingBreak(m_context);
        m_context.FootnoteRefLines.clear();
    }
    try {
        if (job.kind == Job::Kind::StoryEnd) {
            if (m_mergeAhead)
                m_rangeStart = m_mergeAhead->fold(m_list, job.unfolded >= 0 ? job.unfolded : m_rangeStart);
            return;
        }
        job.place.into(m_context);
        const std::span<const std::u16string_view> lines(job.lines);
        if (job.kind == Job::Kind::StoryLines) {
            for (size_t i = 0; i < lines.size(); ++i)
                core::AnalyseLine(lines, static_cast<int>(i), false, m_context, m_list);
            core::DiscardPendingBreak(m_context);
        } else {
            core::AnalyseSequence(lines, m_context, m_list);
        }
    } catch (const std::exception&) {
        // What the story found so far stays.
        m_failedStory = job.story;
        m_context.cell = -1;
        m_context.footnote = -1;
    }
}

} // namespace indesign
