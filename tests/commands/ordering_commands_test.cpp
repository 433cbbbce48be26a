/*
 * Checks the merge and the numbered-list command by comparing the resulting words, counts and port
 * calls with exact values. The merge runs on a whole ProgramState and also on a bare list with its
 * own counter. The numbered-list tests go through runOpencijfer, which builds a fresh state, runs
 * the command and returns copies of the results. There, -1 rows and no window calls mean that
 * neither port was told of a change.
 */
#include "commands/check_commands.h"
#include "commands/file_commands.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "commands/ports.h"
#include "commands/program_state.h"
#include "core/collation.h"
#include "tests/support/port_fakes.h"
#include "tests/support/word_lists.h"
#include "util/utf.h"

// The merge and the numbered list as the commands run them: the texts they show.

namespace {

using namespace commands;

using testsupport::RecordingMessages;
using testsupport::RecordingView;
using testsupport::RecordingWindow;

using testsupport::fill;
using testsupport::occurrence;
using testsupport::storiesOf;
using testsupport::wordsOf;

TEST(SortAndMerge, MergesEqualWordsIgnoringCaseAndDropsEmptyWords) {
    ProgramState state;
    state.CollationLocale = "en_US";
    fill(state.WordList, {u"Hyp!hen", u"hyp!hen", u"re!cord", u"", u"hyp!hen"});
    RecordingMessages messages;

    SortAndMerge(state, messages);

    // All five entries count, the empty one and the repeats included, though two words remain.
    EXPECT_EQ(state.HyphenationCount, 5);
    EXPECT_EQ(wordsOf(state.WordList), (std::vector<std::u16string>{u"hyp!hen", u"re!cord"}));
    // A story here is the entry's index in the filled list, so 0, 1 and 4 are the three hyp!hen
    // entries. Sorting keeps their order after the merge out of the test.
    std::vector<int> merged = storiesOf(state.WordList, 0);
    std::sort(merged.begin(), merged.end());
    EXPECT_EQ(merged, (std::vector<int>{0, 1, 4}));
    EXPECT_EQ(storiesOf(state.WordList, 1), std::vector<int>{2});
    EXPECT_TRUE(messages.calls.empty());
}

TEST(SortAndMerge, EmptyListKeepsTheCount) {
    ProgramState state;
    // A marker value: an empty list must leave the count alone, not set it to 0.
    state.HyphenationCount = 42;
    RecordingMessages messages;
    SortAndMerge(state, messages);
    EXPECT_EQ(state.HyphenationCount, 42);
}

TEST(SortAndMerge, ReportsABrokenOccurrenceListAndLeavesTheListUnmerged) {
    TMyStringList list;
    list.add(u"hyp!hen", occurrence(1));
    list.add(u"hyp!hen", std::make_unique<Treclist>()); // holds no record to move
    int hyphenations = 0;
    RecordingMessages messages;

    EXPECT_FALSE(SortAndMerge(list, hyphenations, WordCollator("en_US"), messages));

    EXPECT_EQ(messages.calls,
              (std::vector<std::string>{"AddLine Onverwachte fout (interne foutcode 7)", "ShowError"}));
    EXPECT_EQ(list.count(), 2);
    // The count is set even though the merge fails.
    EXPECT_EQ(hyphenations, 2);
}

struct OpencijferRun {
    std::vector<std::u16string> words;
    std::vector<std::string> windowCalls;
    int rows = -1;
};

OpencijferRun runOpencijfer(const std::vector<std::u16string>& entries) {
    RecordingView view(-1);
    ProgramState state(&view);
    state.CollationLocale = "en_US";
    for (const auto& entry : entries)
        state.WordList.add(entry, occurrence(1));
    RecordingWindow window;
    Opencijfer(state, window);
    return {wordsOf(state.WordList), window.calls, view.rows};
}

TEST(Opencijfer, TurnsNumberedWordsIntoWordsWithTheirNumbers) {
    const OpencijferRun run = runOpencijfer({u"12 hyp-hen", u"3 re-cord", u"007 hyp-hen"});
    EXPECT_EQ(run.words, (std::vector<std::u16string>{u"hyp!hen 7, 12", u"re!cord 3"}));
    EXPECT_EQ(run.rows, 2);
    EXPECT_EQ(run.windowCalls,
              (std::vector<std::string>{"ShowCurrentWord", "UpdateButtons true", "ShowStatus 2 woorden"}));
}

// A first number of 0 keeps numbers in front, and entries without a space are joined by commas. In
// the last case repeated numbers stay and are not ordered by value: 5, 10 and 010 give 10, 10, 5.
TEST(Opencijfer, ListsThatAreNotNumberedWordsFirst) {
    struct Case {
        const char* what;
        std::vector<std::u16string> entries;
        std::vector<std::u16string> expected;
    } cases[] = {
        {"zero first keeps numbers in front but strips zeros", {u"0 hyp-hen", u"12 0040"}, {u"0 hyp!hen", u"12 40"}},
        {"entries without a space join", {u"0 ab-c", u"de-f", u"gh-i"}, {u"0 ab!c", u"de!f,gh!i"}},
        {"equal words of several numbers", {u"5 a-b", u"10 a-b", u"010 a-b"}, {u"a!b 10, 10, 5"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(runOpencijfer(c.entries).words, c.expected);
    }
}

TEST(Opencijfer, FirstEntryWithoutANumberChangesNothing) {
    // No digit, a letter before the digits, a value too large for a 32-bit int, and a leading
    // space. The well-formed second entry must stay unconverted too.
    for (const std::u16string first : {u"hyp-hen", u"x12 hyp-hen", u"99999999999 hyp-hen", u" hyp-hen"}) {
        SCOPED_TRACE(utf16ToUtf8(first));
        const OpencijferRun run = runOpencijfer({first, u"3 re-cord"});
        EXPECT_EQ(run.words, (std::vector<std::u16string>{first, u"3 re-cord"}));
        EXPECT_TRUE(run.windowCalls.empty());
        EXPECT_EQ(run.rows, -1);
    }
}

} // namespace
