#include "commands/save_command.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "core/collation.h"
#include "core/list_files.h"
#include "core/ordering.h"
#include "commands/check_commands.h"
#include "commands/list_commands.h"
#include "commands/ports.h"
#include "commands/program_state.h"
#include "tests/core/list_files_fixture.h"
#include "tests/support/port_fakes.h"
#include "tests/support/word_lists.h"

namespace fs = std::filesystem;

namespace {

using testsupport::RecordingMessages;
using testsupport::RecordingView;

class SaveCommand : public ListFileFolder {};

// The list of the fixtures: one word with three occurrences (main text, footnote, inline
// frame), a word brought back by Undo, a word on a page whose name holds ":".
void fillExample(TMyStringList& list) {
    auto three = std::make_unique<Treclist>();
    three->add(record(3, 12, -1, -1, -1, -1, "7", 5, -1, -1));
    three->add(record(3, 2, 1, 1, -1, -1, "9", 30, -1, -1));
    three->add(record(5, 1, -1, -1, -1, -1, "4", 1, -1, 1));
    list.add(u"hyphen!ation", std::move(three));
    list.add(u"re!cord");
    auto one = std::make_unique<Treclist>();
    one->add(record(1, 7, -1, -1, 2, 4, "A:iv", 3, 2, -1));
    list.add(u"über!all", std::move(one));
}

// The example merged, to be saved into `folder`: on the short road, or (not `merged`) with the
// merge's mark taken away, on the long one.
void prepareMergedExample(ProgramState& state, const std::string& folder, bool merged) {
    state.CollationLocale = "en_US";
    state.DefaultFolder = folder;
    fillExample(state.WordList);
    RecordingMessages messages;
    commands::SortAndMerge(state, messages);
    if (!merged)
        state.WordList.markMerged(nullptr);
}

TEST_F(SaveCommand, SaveWritesTheThreeFilesByteForByte) {
    RecordingView view(-1);
    ProgramState state(&view);
    state.CollationLocale = "en_US";
    state.DefaultFolder = folder();
    fillExample(state.WordList);
    RecordingMessages messages;

    commands::SaveLists(state, messages);

    for (const char* name : {kWorkFileName, kPerPageFileName, kAlphabeticFileName}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(readBytes(path(name)), fixture(name));
    }
    EXPECT_EQ(wordsOf(state.WordList), (std::vector<std::u16string>{u"hyphen!ation", u"re!cord", u"über!all"}));
    EXPECT_EQ(state.HyphenationCount, 5);
    EXPECT_EQ(view.rows, -1) << "the count did not change, the view is not told";
    EXPECT_EQ(messages.errors(), 0);
    // Nothing but the three files is left behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(m_folder), fs::directory_iterator()), 3);
}

TEST_F(SaveCommand, SavingALoadedWorkFileMergesItAndTellsTheView) {
    RecordingView view(-1);
    ProgramState state(&view);
    state.CollationLocale = "en_US";
    state.DefaultFolder = folder();
    ASSERT_TRUE(
        core::LoadWorkFile(state.WordList, std::string(CESURIX_TEST_DATA) + "/list_files/hyphens.txt"));
    ASSERT_EQ(state.WordList.count(), 5);
    EXPECT_EQ(state.WordList.occurrences(3), nullptr) << "the word without a location";
    RecordingMessages messages;

    commands::SaveLists(state, messages);

    EXPECT_EQ(wordsOf(state.WordList), (std::vector<std::u16string>{u"hyphen!ation", u"re!cord", u"über!all"}));
    EXPECT_EQ(view.rows, 3);
    EXPECT_EQ(readBytes(path(kWorkFileName)), fixture(kWorkFileName));
    EXPECT_EQ(readBytes(path(kPerPageFileName)), fixture(kPerPageFileName));
}

// What the command line prints while the files are still written: the hook's rows (in the
// order it is given) are the list's as the save leaves it, made before the files are in place,
// on the merged list's short road and on the long one, and whether the save then succeeds or
// fails. A save that cannot write its work file on the long road ends before it.
TEST_F(SaveCommand, ListDoneSeesTheListAsTheSaveLeavesIt) {
    const auto rows = [](const ProgramState& state, const core::EntryRuns* order = nullptr) {
        std::vector<std::string> texts;
        for (int row = 0; row < state.WordList.count(); ++row) {
            texts.emplace_back();
            commands::AppendRowText(texts.back(), state, row, order);
        }
        return texts;
    };
    for (const bool merged : {true, false}) {
        for (const bool fails : {false, true}) {
            SCOPED_TRACE(std::string(merged ? "merged" : "not merged") + (fails ? ", failing" : ""));
            const std::string sub = std::string(merged ? "merged" : "split") + (fails ? "-failing" : "") + "/";
            fs::create_directories(path(sub));
            if (fails)
                fs::create_directory(path(sub + kAlphabeticFileName)); // the last rename fails
            ProgramState state;
            state.Include.pagenumbers = true;
            prepareMergedExample(state, folder() + sub, merged);
            RecordingMessages messages;
            std::vector<std::vector<std::string>> seen;
            const auto listDone = [&](const core::EntryRuns* order) {
                EXPECT_EQ(order != nullptr, merged) << "an order only on the short road";
                seen.push_back(rows(state, order));
                EXPECT_FALSE(fs::exists(path(sub + kWorkFileName))) << "the files are not in place yet";
            };
            try {
                commands::SaveLists(state, messages, listDone);
                EXPECT_FALSE(fails);
            } catch (const ListFileError&) {
                EXPECT_TRUE(fails);
            }
            ASSERT_EQ(seen.size(), 1u);
            EXPECT_EQ(seen.front(), rows(state));
            EXPECT_EQ(seen.front().front(), "hyphen!ation 4:1;  7:5;  9:30f1:2") << "in page order";
        }
    }

    ProgramState state;
    state.DefaultFolder = write("plain", "x") + "/";
    fillExample(state.WordList);
    RecordingMessages messages;
    int calls = 0;
    EXPECT_THROW(commands::SaveLists(state, messages, [&calls](const core::EntryRuns*) { ++calls; }),
                 ListFileError);
    EXPECT_EQ(calls, 0);
}

// On either road, a hook that throws while the files are written ends the save: nothing is
// put in place and no temporary file stays behind.
TEST_F(SaveCommand, AThrowingListDoneReplacesNoFile) {
    for (const bool merged : {true, false}) {
        SCOPED_TRACE(merged ? "merged" : "not merged");
        const std::string sub = merged ? "merged/" : "split/";
        fs::create_directories(path(sub));
        ProgramState state;
        prepareMergedExample(state, folder() + sub, merged);
        RecordingMessages messages;
        EXPECT_THROW(commands::SaveLists(state, messages,
                                         [](const core::EntryRuns*) { throw std::runtime_error("rows"); }),
                     std::runtime_error);
        EXPECT_TRUE(fs::is_empty(path(sub)));
    }
}

TEST_F(SaveCommand, SaveIntoAFolderThatIsAFileFailsWithItsName) {
    ProgramState state;
    state.DefaultFolder = write("plain", "x") + "/";
    fillExample(state.WordList);
    RecordingMessages messages;
    try {
        commands::SaveLists(state, messages);
        FAIL() << "no error";
    } catch (const ListFileError& e) {
        // The system's reason follows ("Not a directory" here, another wording on Windows).
        const std::string told = "Cannot write \"" + state.DefaultFolder + "hyphens.txt\": ";
        EXPECT_EQ(std::string(e.what()).rfind(told, 0), 0u) << e.what();
        EXPECT_GT(std::string(e.what()).size(), told.size()) << e.what();
    }
    EXPECT_EQ(readBytes(path("plain")), "x");
}

// A list as shown, holding words without occurrences (a plain list, Undo), is saved, opened
// and saved again: every word survives and the second save gives the same bytes.
TEST_F(SaveCommand, WordsWithoutOccurrencesSurviveSaveAndOpen) {
    const auto withOne = [](int story) {
        auto occurrences = std::make_unique<Treclist>();
        occurrences->add(record(story, 4, -1, -1, -1, -1, "2", story, -1, -1));
        return occurrences;
    };
    struct Case {
        const char* what;
        std::function<void(TMyStringList&)> fill;
        std::vector<std::u16string> shown;
        std::u16string withoutOccurrences;
    } cases[] = {
        {"plain list, opened", [](TMyStringList& list) {
             ASSERT_TRUE(core::LoadWorkFileBytes(list, "zo!ë\nhyp!hen\nab!c\n"));
             int count = 0;
             RecordingMessages messages;
             commands::SortAndMerge(list, count, WordCollator("en_US"), messages);
         },
         {u"ab!c", u"hyp!hen", u"zo!ë"}, u"zo!ë"},
        {"mixed", [&](TMyStringList& list) {
             list.add(u"ab!c");
             list.add(u"hyp!hen", withOne(3));
             list.add(u"re!cord");
         }, {u"ab!c", u"hyp!hen", u"re!cord"}, u"ab!c"},
        {"a word with and without occurrences", [&](TMyStringList& list) {
             list.add(u"");
             list.add(u"Hyp!hen");
             list.add(u"hyp!hen", withOne(3));
             list.add(u"re!cord");
             list.add(u"re!cord");
         }, {u"hyp!hen", u"re!cord"}, u"re!cord"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(m_folder);
        fs::create_directories(m_folder / "first");
        fs::create_directories(m_folder / "second");
        RecordingMessages messages;
        ProgramState state;
        state.CollationLocale = "en_US";
        c.fill(state.WordList);
        state.DefaultFolder = folder() + "first/";
        commands::SaveLists(state, messages);
        EXPECT_EQ(wordsOf(state.WordList), c.shown);
        EXPECT_NE(readBytes(path("first/hyphens.txt")).find(utf16le(c.withoutOccurrences + u"\r\n0:0:-1:-1:-1:-1::-1:-1:-1\r\n", false)),
                  std::string::npos);
        EXPECT_EQ(readBytes(path("first/hyphs_perpage.txt")).find(utf16le(u"0:0", false)), std::string::npos);

        // As the open command reads it back.
        ProgramState reopened;
        reopened.CollationLocale = "en_US";
        ASSERT_TRUE(core::LoadWorkFile(reopened.WordList, path("first/hyphens.txt")));
        commands::SortAndMerge(reopened, messages);
        EXPECT_EQ(wordsOf(reopened.WordList), c.shown);
        for (int i = 0; i < reopened.WordList.count(); ++i) {
            const Treclist* before = state.WordList.occurrences(i);
            const Treclist* after = reopened.WordList.occurrences(i);
            EXPECT_EQ(after ? after->count() : 0, before ? before->count() : 0) << i;
        }
        reopened.DefaultFolder = folder() + "second/";
        commands::SaveLists(reopened, messages);
        for (const char* name : {kWorkFileName, kPerPageFileName, kAlphabeticFileName}) {
            SCOPED_TRACE(name);
            EXPECT_EQ(readBytes(path(std::string("second/") + name)), readBytes(path(std::string("first/") + name)));
        }
        EXPECT_EQ(messages.errors(), 0);
    }
}

TEST_F(SaveCommand, TheThreeFilesAreReplacedTogetherOrNotAtAll) {
    const std::string oldWork = write(kWorkFileName, "old work");
    const std::string oldPerPage = write(kPerPageFileName, "old per page");
    // The report cannot take the place of a folder: the last rename would fail.
    fs::create_directory(path(kAlphabeticFileName));
    ProgramState state;
    state.CollationLocale = "en_US";
    state.DefaultFolder = folder();
    state.DamagedFiles = {oldWork};
    fillExample(state.WordList);
    RecordingMessages messages;
    try {
        commands::SaveLists(state, messages);
        ADD_FAILURE() << "no error";
    } catch (const ListFileError& e) {
        const std::string told = "Cannot write \"" + path(kAlphabeticFileName) + "\": ";
        EXPECT_EQ(std::string(e.what()).rfind(told, 0), 0u) << e.what();
        EXPECT_GT(std::string(e.what()).size(), told.size()) << e.what();
    }
    EXPECT_EQ(readBytes(oldWork), "old work");
    EXPECT_EQ(readBytes(oldPerPage), "old per page");
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(m_folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{kWorkFileName, kAlphabeticFileName, kPerPageFileName}));
}

#ifdef _WIN32
/// The id of a process that has ended and is held by no handle: it names no process.
DWORD endedProcessId() {
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    std::wstring command = L"cmd.exe /c exit";
    if (!::CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr,
                          &startup, &process))
        return 0;
    ::WaitForSingleObject(process.hProcess, INFINITE);
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
    return process.dwProcessId;
}

DWORD ownProcessId() {
    return ::GetCurrentProcessId();
}
#else
pid_t endedProcessId() {
    const pid_t child = fork();
    if (child == 0)
        _exit(0);
    if (child > 0)
        waitpid(child, nullptr, 0); // its number now names no process
    return child < 0 ? 0 : child;
}

pid_t ownProcessId() {
    return getpid();
}
#endif

TEST_F(SaveCommand, SaveRemovesTemporaryFilesOfAKilledSave) {
    const std::string dead = std::to_string(endedProcessId());
    ASSERT_NE(dead, "0");
    const std::vector<std::string> stale = {".hyphens.txt.cesurix-" + dead + "-Ab12Cd",
                                            ".hyphs_alphabetic.txt.cesurix-" + dead + "-zzzzzz"};
    const std::vector<std::string> kept = {".hyphens.txt.backup", ".hyphens.txt.XyZ123",
                                           ".notes.txt.cesurix-" + dead + "-Ab12Cd",
                                           "hyphens.txt.cesurix-" + dead + "-Ab12Cd",
                                           ".hyphens.txt.cesurix-" + std::to_string(ownProcessId()) + "-Ab12Cd"};
    for (const std::string& name : stale)
        write(name, "stale");
    for (const std::string& name : kept)
        write(name, "mine");
    ProgramState state;
    state.CollationLocale = "en_US";
    state.DefaultFolder = folder();
    fillExample(state.WordList);
    RecordingMessages messages;
    commands::SaveLists(state, messages);
    for (const std::string& name : stale)
        EXPECT_FALSE(fs::exists(path(name))) << name;
    for (const std::string& name : kept)
        EXPECT_EQ(readBytes(path(name)), "mine") << name;
}

TEST_F(SaveCommand, SaveKeepsAFileThatFailedToLoadBesideIt) {
    const std::string damaged = write(kWorkFileName, "damaged");
    write("hyphens.txt.damaged", "kept before");
    ProgramState state;
    state.CollationLocale = "en_US";
    state.DefaultFolder = folder();
    fillExample(state.WordList);
    state.DamagedFiles = {folder() + "./" + kWorkFileName}; // the same file by another name
    RecordingMessages messages;

    const std::string kept = commands::SaveLists(state, messages);
    EXPECT_EQ(kept, path("hyphens.txt.damaged.1"));
    EXPECT_EQ(readBytes(kept), "damaged");
    EXPECT_EQ(readBytes(path("hyphens.txt.damaged")), "kept before");
    EXPECT_EQ(readBytes(damaged), fixture(kWorkFileName));
    EXPECT_EQ(commands::KeptDamagedStatus(kept), "Saved; the file that failed to load is kept as " + kept);

    // The file now holds the saved list: a second save keeps nothing.
    EXPECT_EQ(commands::SaveLists(state, messages), "");
    EXPECT_FALSE(fs::exists(path("hyphens.txt.damaged.2")));
}

} // namespace

namespace {

// A merged list is saved without being split; the files and the list must be those of the
// split, page order and merge that any other list goes through.
TEST_F(SaveCommand, AMergedListSavesAsTheSplitAndMergeWould) {
    // Occurrences out of page order, ties on page and line, names that pad alike ("7", "07"),
    // an empty page name, words in other cases, and words without occurrences.
    // `bulk` more occurrences make a list long enough for the reports to be made in parts.
    const auto fillTricky = [](TMyStringList& list, int bulk) {
        const struct {
            const char16_t* word;
            int story;
            const char* page;
            int line;
        } occurrences[] = {
            {u"Zeb!ra", 1, "07", 3}, {u"ap!ple", 2, "7", 3},   {u"zeb!ra", 3, "10", 1}, {u"AP!PLE", 4, "", -1},
            {u"ap!ple", 5, "7", 1},  {u"Mid!dle", 6, "ii", 2}, {u"zeb!ra", 7, "7", 3},  {u"ap!ple", 8, "07", 3},
            {u"mid!dle", 9, "10", 1}, {u"zeb!ra", 10, "", -1},
        };
        for (const auto& o : occurrences) {
            auto one = std::make_unique<Treclist>();
            one->add(record(o.story, o.story * 10, o.story % 3 == 0 ? 1 : -1, o.story % 3 == 0 ? 2 : -1, -1, -1,
                            o.page, o.line, -1, o.story % 4 == 0 ? 1 : -1));
            list.add(o.word, std::move(one));
        }
        list.add(u"bare!word");
        list.add(u"ap!ple");
        for (int n = 0; n < bulk; ++n) {
            auto one = std::make_unique<Treclist>();
            one->add(record(100 + n % 50, n, -1, -1, -1, -1, std::to_string(n % 300), n % 40, -1, -1));
            const std::string word = "w!" + std::to_string(n % 700);
            list.add(std::u16string(word.begin(), word.end()), std::move(one));
        }
    };
    const auto save = [&](bool merged, const std::string& sub, int bulk) {
        ProgramState state;
        state.CollationLocale = "en_US";
        state.DefaultFolder = folder() + sub + "/";
        fs::create_directories(state.DefaultFolder);
        fillTricky(state.WordList, bulk);
        RecordingMessages messages;
        commands::SortAndMerge(state, messages);
        if (merged)
            EXPECT_EQ(state.WordList.mergedBy(), &WordCollator::forThread("en_US"));
        else
            state.WordList.markMerged(nullptr);
        commands::SaveLists(state, messages);
        std::vector<std::string> result;
        for (const char* name : {kWorkFileName, kPerPageFileName, kAlphabeticFileName})
            result.push_back(readBytes(state.DefaultFolder + name));
        for (int i = 0; i < state.WordList.count(); ++i) {
            result.push_back(std::string(state.WordList.word(i).begin(), state.WordList.word(i).end()));
            for (const int story : testsupport::storiesOf(state.WordList, i))
                result.push_back(std::to_string(story));
        }
        result.push_back(std::to_string(state.HyphenationCount));
        return result;
    };

    for (const int bulk : {0, 70000}) {
        SCOPED_TRACE(bulk);
        const std::string sub = std::to_string(bulk);
        EXPECT_TRUE(save(true, "merged" + sub, bulk) == save(false, "split" + sub, bulk));
    }
}

} // namespace
