/*
 * Runs a check of InDesign documents from the menu click to the finished word list. A click sets
 * the busy state and calls ScanDocuments, which connects to InDesign and lets a DocumentWalk fill
 * the list in the program state, then sorts, merges and reviews it. During the walk a WalkReport
 * passes progress to the window and hands the stop flag from the state back to the walk. Errors
 * inside the walk are shown and the words found so far are kept; other errors go up to the caller,
 * with the busy state undone on the way.
 */
#include "commands/check_commands.h"

#include <cmath>
#include <exception>

#include "indesign/automation.h"
#include "commands/review_commands.h"
#include "indesign/scan.h"
#include "util/paths.h"
#include "util/tick_count.h"

namespace commands {

namespace {

const char* const kHintAbort = "Abort";
const char* const kHintExit = "Exit without saving";
constexpr int kTimerIntervalMs = 1000;

/// What the window shows while the walk goes.
class WalkReport final : public indesign::WalkPort {
public:
    explicit WalkReport(CheckEnvironment& env) : m_env(env) {}

    // Only the first document sets the default folder; later ones in other folders leave it alone.
    void documentStarted(int32_t index, const std::string& path) override {
        if (index == 0)
            m_env.state.DefaultFolder = util::FolderOfPath(path);
    }
    void storyStarted(const indesign::StoryPlace& place) override {
        if (place.severalDocuments)
            m_env.window.ShowStatus("Hyphenations from document " + std::to_string(place.documentNumber) +
                                    " story " + std::to_string(place.storyCounter));
        else
            m_env.window.ShowStatus("Hyphenations from story " + std::to_string(place.storyCounter));
        // Gives the window a turn to repaint and take input while the walk is still running.
        m_env.window.processMessages();
    }
    void pagesStarted(const indesign::StoryPlace& place) override {
        if (place.severalDocuments)
            m_env.window.ShowStatus("Getting page numbers (document " + std::to_string(place.documentNumber) +
                                    ", story " + std::to_string(place.storyCounter) + ")");
        else
            m_env.window.ShowStatus("Getting page numbers for story " + std::to_string(place.storyCounter));
    }
    void documentDone(int32_t index, int32_t lastIndex) override {
        m_env.window.showProgress(static_cast<int>(std::lround(index * 100.0 / lastIndex)));
        m_env.window.processMessages();
    }
    // The flag is cleared by runMenuCheck before and after a check; ScanDocuments itself does not
    // reset it.
    bool stopRequested() override { return m_env.state.StopRequested; }

private:
    CheckEnvironment& m_env;
};

void runMenuCheck(CheckEnvironment& env, bool book) {
    ProgramState& state = env.state;
    state.ScanBusy = true;
    // A request left from before must not end this check at its start.
    state.StopRequested = false;
    env.window.setExitHint(kHintAbort);
    env.window.startTimer(kTimerIntervalMs);
    try {
        ScanDocuments(env, std::nullopt, book);
        env.window.ShowWordList();
        // Has to come after ScanDocuments, which empties the status line at its end, and before
        // the flag is cleared below.
        if (state.StopRequested)
            env.window.ShowStatus("Stopped: " + std::to_string(state.WordList.count()) + " words so far");
    } catch (...) {
        // The same closing steps as after a normal end, since the exception leaves this function;
        // a step added to one place belongs in the other too.
        state.ScanBusy = false;
        env.window.setExitHint(kHintExit);
        env.window.stopTimer();
        state.StopRequested = false;
        throw;
    }
    state.ScanBusy = false;
    env.window.setExitHint(kHintExit);
    env.window.stopTimer();
    state.StopRequested = false;
}

} // namespace

bool SortAndMerge(TMyStringList& list, int& hyphenationCount, const WordCollator& collator,
                  MessagePort& messages) {
    if (core::SortAndMerge(list, hyphenationCount, collator))
        return true;
    messages.AddLine(kMergeErrorText);
    messages.ShowError();
    return false;
}

// The result can be dropped because the overload above has already shown the error; the caller
// carries on either way.
void SortAndMerge(ProgramState& state, MessagePort& messages) {
    SortAndMerge(state.WordList, state.HyphenationCount, WordCollator::forThread(state.CollationLocale),
                 messages);
}

bool ScanDocuments(CheckEnvironment& env, std::optional<std::vector<std::string>> fileList,
                   bool book) {
    ProgramState& state = env.state;
    // The view gives up its rows before the words behind them are cleared, as the walk lets the
    // window handle messages in between.
    if (state.Showlist)
        state.Showlist->setRowCount(0);
    state.ScanStartTick = TickCount();

    FindInDesignVersion(state.InDesignVersion, env.titles);
    ObjectRef app = indesign::ConnectForCheck(state.InDesignVersion);
    // Without InDesign the check ends here, before the word list and the record of the last check
    // are cleared.
    if (!app)
        return false;
    env.window.showProgress(0);
    // Declared before the walk that reports to it, so that it also outlives it.
    WalkReport report(env);
    std::optional<indesign::DocumentWalk> walk;
    walk.emplace(std::move(app), state.InDesignVersion, state.AnsiCodePage, state.Include, state.WordList,
                 report);
    if (state.Review.on)
        walk->askLanguages(state.Review.languages);
    // The collator is chosen by the same locale as in the closing SortAndMerge, so both merges
    // follow one order.
    walk->mergeAhead(WordCollator::forThread(state.CollationLocale));

    // An error leaves both flags false, which tells it apart from a finished walk and from having
    // nothing to check.
    bool finished = false;
    bool nothingToCheck = false;
    try {
        state.WordList.clear();
        state.LastFileCheck.clear();
        state.DamagedFiles.clear();
        // Copied before the list is moved into choose below; after that move its contents can no
        // longer be relied on.
        if (fileList)
            state.LastFileCheck = *fileList;
        nothingToCheck = !walk->choose(std::move(fileList), book);
        if (!nothingToCheck) {
            walk->run();
            finished = true;
        }
    } catch (const std::exception& error) {
        env.messages.AddLine(error.what());
        env.messages.ShowError();
    }

    // Ends the walk, which was given the InDesign object and the word list, before the list is
    // sorted and merged.
    walk.reset();
    env.window.hideProgress();
    if (nothingToCheck)
        return false;
    // Also reached after an error in the walk, so a partial list is merged and reviewed too,
    // though the function then returns false.
    SortAndMerge(state, env.messages);
    ReviewList(state, env.messages);
    env.window.ShowStatus("");
    return finished;
}

void IDActiefClick(CheckEnvironment& env) {
    runMenuCheck(env, false);
}

void IdboekClick(CheckEnvironment& env) {
    runMenuCheck(env, true);
}

} // namespace commands
