/*
 * Runs the list commands in the order a user would cause them and checks what is accepted, hidden,
 * flagged and written to disk. The fixture keeps one ProgramState across repeated checks, so words
 * removed after one check can affect the next. Accepted words reach their file through SaveLists,
 * and the tests compare that file's bytes as well as the list and the status line.
 */
#include "commands/review_commands.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "commands/check_commands.h"
#include "commands/list_commands.h"
#include "commands/program_state.h"
#include "commands/save_command.h"
#include "core/accepted_words.h"
#include "core/review.h"
#include "tests/core/list_files_fixture.h"
#include "tests/support/port_fakes.h"

namespace {

using testsupport::RecordingMessages;
using testsupport::RecordingView;
using testsupport::RecordingWindow;

class ReviewCommands : public ListFileFolder {
protected:
    ReviewCommands() : state(&view) {
        state.CollationLocale = "en_US";
        state.Review.on = true;
    }
    // This override replaces the base's SetUp, so it calls it first and then takes the folder from
    // it.
    void SetUp() override {
        ListFileFolder::SetUp();
        state.DefaultFolder = folder();
    }

    /// The list a check of the same text gives each time, merged and reviewed.
    void checkAgain() {
        // The list alone is rebuilt; the rest of the state carries over, as it must for accepted
        // words to be left out of a later check.
        state.WordList.clear();
        // Four hyphenations but three words after the merge, since ham!burger and Ham!burger
        // differ only in case.
        for (const auto& [word, line] : std::vector<std::pair<std::u16string, int>>{
                 {u"ham!burger", 1}, {u"a!bout", 5}, {u"proof!reader", 9}, {u"Ham!burger", 20}}) {
            auto occurrences = std::make_unique<Treclist>();
            occurrences->add(record(1, line, -1, -1, -1, -1, "", -1, -1, -1));
            state.WordList.add(word, std::move(occurrences));
        }
        commands::SortAndMerge(state, messages);
        commands::ReviewList(state, messages);
        commands::ShowWordList(state, window);
    }

    // The word must be in the list, spelled exactly so: if it is not found, the index passed on
    // equals the list's length.
    void remove(const std::u16string& word) {
        const auto words = wordsOf(state.WordList);
        commands::SetCurrentIndex(state, static_cast<int>(std::find(words.begin(), words.end(), word) - words.begin()));
        commands::DeleteClick(state, window);
    }

    // Declared before state, which is given its address: members are constructed in this order and
    // destroyed in reverse, so the view outlives the state.
    RecordingView view{0};
    ProgramState state;
    RecordingMessages messages;
    RecordingWindow window;
};

// Widens char by char, so the lines must be plain ASCII.
std::string utf16File(const std::vector<std::string>& lines) {
    std::u16string text;
    for (const std::string& line : lines)
        text += std::u16string(line.begin(), line.end()) + u"\r\n";
    return utf16le(text);
}

TEST_F(ReviewCommands, RemovedWordsAreAcceptedHiddenCountedAndShownAgain) {
    checkAgain();
    // a!bout is short; the locale's language (none here) has no dictionary.
    EXPECT_EQ(window.status, "3 words in list; 4 hyphenations; 1 flagged; no dictionary for the language");
    remove(u"a!bout");
    remove(u"proof!reader");
    commands::MNUndeleteClick(state, window); // proof!reader is not accepted after all
    commands::SaveLists(state, messages);
    EXPECT_EQ(readBytes(path(kAcceptedFileName)), utf16File({"a!bout"}));

    checkAgain();
    EXPECT_EQ(wordsOf(state.WordList), (std::vector<std::u16string>{u"ham!burger", u"proof!reader"}));
    // Leaving out a!bout takes away one word, its one hyphenation and the one flag: 3, 4 and 1
    // become 2, 3 and 0.
    EXPECT_EQ(window.status, "2 words in list; 3 hyphenations; 1 accepted words left out; 0 flagged; "
                             "no dictionary for the language");

    commands::ShowAcceptedWords(state, window, messages);
    EXPECT_EQ(wordsOf(state.WordList), (std::vector<std::u16string>{u"a!bout", u"ham!burger", u"proof!reader"}));
    // The accepted word returns at its sorted place, index 0, and carries its short flag again
    // beside the accepted one.
    EXPECT_EQ(core::EntryFlags(state.WordList, 0), review::kAccepted | review::kShort);
    EXPECT_EQ(core::EntryFlags(state.WordList, 1), 0);
    EXPECT_EQ(window.status, "3 words in list; 4 hyphenations; 1 accepted words shown; 1 flagged; "
                             "no dictionary for the language");
    EXPECT_EQ(view.rows, 3);

    // A later save keeps the accepted word, shown or not.
    commands::SaveLists(state, messages);
    EXPECT_EQ(readBytes(path(kAcceptedFileName)), utf16File({"a!bout"}));
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(ReviewCommands, AForeignAcceptedFileIsToldAndHidesNothing) {
    const std::string accepted = write(kAcceptedFileName, "a!bout\r\n");
    checkAgain();
    EXPECT_EQ(state.WordList.count(), 3);
    EXPECT_EQ(messages.shown, std::vector<std::string>{"info: The accepted words in " + accepted +
                                                       " cannot be read: | it is not UTF-16 text with a "
                                                       "byte-order mark; no word is left out"});
    // Removing a word would normally add it to the accepted file; a file that could not be read
    // must keep its bytes instead.
    remove(u"a!bout");
    commands::SaveLists(state, messages);
    EXPECT_EQ(readBytes(accepted), "a!bout\r\n");
}

TEST_F(ReviewCommands, OffTheReviewDoesNothing) {
    state.Review.on = false;
    // A readable file that would hide a!bout if the review were on, so the count of 3 shows that
    // it is ignored.
    write(kAcceptedFileName, utf16File({"a!bout"}));
    checkAgain();
    EXPECT_EQ(state.WordList.count(), 3);
    EXPECT_EQ(window.status, "3 words in list; 4 hyphenations");
    remove(u"proof!reader");
    commands::SaveLists(state, messages);
    EXPECT_EQ(readBytes(path(kAcceptedFileName)), utf16File({"a!bout"}));
    EXPECT_FALSE(std::filesystem::exists(path(kReviewFileName)));
    // Entry 0 is a!bout, which gets the short flag when the review is on.
    EXPECT_EQ(core::EntryFlags(state.WordList, 0), 0);
}

} // namespace
