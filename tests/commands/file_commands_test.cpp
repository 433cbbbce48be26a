/*
 * Runs the open and drop commands on real files in a temporary folder, with fakes for the view,
 * the window and the messages. The first file of an open decides the route: an InDesign file sends
 * the whole set to the check, a work file is read alone, and several word lists are joined into
 * one file that is then read. A drop joins even a single list before reading it. Results end up in
 * the state of a CheckRig, so a test that needs a fresh start makes another rig, while the folder,
 * and with it the joined file, stays shared within the test.
 */
#include "commands/file_commands.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "check_fakes.h"
#include "util/utf.h"
#include "host/standin_host.h"
#include "commands/check_commands.h"
#include "indesign/scan.h"

namespace {

using namespace commands;

using checktest::CheckRig;
using checktest::readFile;
namespace fs = std::filesystem;

// Keeps the path as configured. LastFileCheck is expected in this spelling, DefaultFolder after a
// check in the host's spelling below.
const std::string kDataDir = std::string(CESURIX_TEST_DATA) + "/check/";
// The data folder as the stand-in names its documents ("Z:\work\..." under wine).
const std::string kHostDataDir = fs::absolute(kDataDir).lexically_normal().string();

/// UTF-16LE with byte-order mark and CR LF line ends, as the save command writes.
std::string workFileBytes(const std::vector<std::string>& lines) {
    std::string bytes = "\xFF\xFE";
    for (const std::string& line : lines) {
        // Each UTF-16 code unit goes out low byte first: 'a' becomes 61 00. A character outside
        // the basic plane is two units and so takes four bytes.
        for (const char16_t c : utf8ToUtf16(line) + u"\r\n") {
            bytes += static_cast<char>(c & 0xFF);
            bytes += static_cast<char>(c >> 8);
        }
    }
    return bytes;
}

// Returns the words in list order, so comparing the result checks sorting and merging as well as
// the texts.
std::vector<std::string> words(const ProgramState& state) {
    std::vector<std::string> out;
    for (int i = 0; i < state.WordList.count(); ++i)
        out.push_back(utf16ToUtf8(state.WordList.word(i)));
    return out;
}

// Gives every test a folder named after it, so different tests do not see each other's files, not
// even a joined list, which has the same name everywhere.
class FileCommands : public testing::Test {
protected:
    void SetUp() override {
        m_dir =
            fs::temp_directory_path() /
            ("cesurix-files-" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
        // A run that was killed never reached TearDown; its leftovers, an old joined file for
        // instance, would upset the checks on which files exist.
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
        // Sorting depends on this locale. It is set for the fixture's rig only: a rig made inside
        // a test has to set it itself if its order matters.
        rig.state.CollationLocale = "en_US";
    }
    void TearDown() override { fs::remove_all(m_dir); }

    // Binary mode keeps line ends, Ctrl+Z and UTF-16 bytes exactly as given on every platform. The
    // temporary stream closes at the end of its statement, so the file is complete before its path
    // is returned.
    std::string write(const std::string& name, const std::string& bytes) {
        const std::string path = (m_dir / name).string();
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    // Appending an empty name adds the final separator, which the expected DefaultFolder has and
    // which lets file names be added directly.
    std::string folder() const { return (m_dir / "").string(); }
    std::string joined() const { return folder() + kJoinedListName; }

    CheckRig rig;
    // The words are out of order and hyp!hen occurs twice, with re!cord in between, so a load that
    // sorts gives a visibly different sequence.
    const std::string m_plain = "hyp!hen 3:4\nre!cord 1:2\nhyp!hen 5:6\n";
    // A work file holds pairs of lines, a word and then its record, so these four lines make two
    // words.
    const std::string m_work =
        workFileBytes({"ab!c", "1:2:-1:-1:-1:-1::-1:-1:-1", "de!f", "3:4:-1:-1:-1:-1::-1:-1:-1"});

private:
    fs::path m_dir;
};

TEST_F(FileCommands, OneChosenListIsReadDirectlyButADropIsJoinedFirst) {
    const std::string list = write("list.txt", m_plain);
    AfbrSpeedOpen(rig.env, {list});
    EXPECT_EQ(rig.state.CurrentFile, list);
    EXPECT_FALSE(fs::exists(joined()));
    EXPECT_EQ(rig.state.DefaultFolder, folder());
    EXPECT_EQ(words(rig.state), (std::vector<std::string>{"hyp!hen 3:4", "hyp!hen 5:6", "re!cord 1:2"}));
    EXPECT_EQ(rig.window.callsStartingWith("ShowWordList").size(), 1u);

    // The folder is the same but the state is new: the joined file that was absent after the open
    // appears through the drop, even for one list.
    CheckRig dropRig;
    EXPECT_TRUE(DropFiles(dropRig.env, {list}));
    EXPECT_EQ(dropRig.state.CurrentFile, joined());
    EXPECT_EQ(readFile(joined()), m_plain);
    EXPECT_EQ(dropRig.state.WordList.count(), 3);
    EXPECT_EQ(dropRig.view.rows, 3);
    EXPECT_EQ(dropRig.view.updateDepth, 0);
}

TEST_F(FileCommands, FirstChosenFileDecidesBetweenAloneAndJoined) {
    const std::string work = write("hyphens.txt", m_work);
    const std::string a = write("a.txt", "x!y 1\n");
    const std::string b = write("b.txt", "z!w 2\n");

    AfbrSpeedOpen(rig.env, {work, a, b}); // a work file first: read alone
    EXPECT_EQ(rig.state.CurrentFile, work);
    EXPECT_EQ(words(rig.state), (std::vector<std::string>{"ab!c", "de!f"}));
    EXPECT_FALSE(fs::exists(joined()));

    CheckRig lists;
    AfbrSpeedOpen(lists.env, {a, b, work}); // a word list first: all joined
    EXPECT_EQ(lists.state.CurrentFile, joined());
    // Joining strings the bytes together in the given order and converts nothing: the work file's
    // byte-order mark lands in the middle, right after the second list.
    EXPECT_EQ(readFile(joined()), "x!y 1\nz!w 2\n" + m_work);

    CheckRig dropped;
    DropFiles(dropped.env, {work, a, b}); // a drop joins whatever the kind
    // The joined file of the previous rig is still there at this point. Exact equality shows that
    // it is replaced and not added to.
    EXPECT_EQ(readFile(joined()), m_work + "x!y 1\nz!w 2\n");
    EXPECT_TRUE(dropped.state.LastFileCheck.empty());
}

TEST_F(FileCommands, DroppedTodoFileIsReadUnmergedAndNumberedListsAreRewritten) {
    const std::string todo = write("ToDo.TXT", "zz-top 1\nhyp-hen 2\nhyp-hen 3\n");
    DropFiles(rig.env, {todo});
    // File order is kept and the repeated hyp-hen stays two entries; a sorted list would have put
    // zz-top last.
    EXPECT_EQ(words(rig.state), (std::vector<std::string>{"zz-top 1", "hyp-hen 2", "hyp-hen 3"}));
    EXPECT_TRUE(rig.window.callsStartingWith("ShowWordList").empty());

    const std::string numbered = write("numbers.txt", "12 hyp-hen\n3 re-cord\n007 hyp-hen\n");
    CheckRig numberedRig;
    numberedRig.state.CollationLocale = "en_US";
    DropFiles(numberedRig.env, {numbered});
    EXPECT_EQ(words(numberedRig.state), (std::vector<std::string>{"hyp!hen 7, 12", "re!cord 3"}));
    EXPECT_EQ(numberedRig.window.status, "2 woorden");
    EXPECT_EQ(numberedRig.view.rows, 2);
}

TEST_F(FileCommands, FinalCtrlZIsCutOffTheFileThatIsRead) {
    const std::string list = write("list.txt", m_plain + "\x1A");
    AfbrSpeedOpen(rig.env, {list});
    EXPECT_EQ(readFile(list), m_plain);
    EXPECT_EQ(rig.state.WordList.count(), 3);

    // The cut is made in the file that is loaded. An open loads the chosen file itself, which
    // therefore changes on disk; a drop loads the joined copy, so the source keeps its Ctrl+Z.
    const std::string other = write("other.txt", m_plain + "\x1A");
    CheckRig dropRig;
    DropFiles(dropRig.env, {other});
    EXPECT_EQ(readFile(other), m_plain + "\x1A");
    EXPECT_EQ(readFile(joined()), m_plain);
}

TEST_F(FileCommands, UnusableOrMissingFirstFile) {
    const std::string empty = write("empty.txt", "");
    // An empty file exists but cannot be used: the open reports it and still makes its folder the
    // default one.
    AfbrSpeedOpen(rig.env, {empty});
    EXPECT_EQ(rig.messages.shown,
              (std::vector<std::string>{"error centred: The file " + empty + " | cannot be opened"}));
    EXPECT_EQ(rig.state.DefaultFolder, folder());

    CheckRig dropRig;
    // A marker value, to tell a folder that was left alone from one that was set. The drop reports
    // the same empty file in other words and does not touch it.
    dropRig.state.DefaultFolder = "/before/";
    EXPECT_TRUE(DropFiles(dropRig.env, {empty}));
    EXPECT_EQ(dropRig.messages.shown,
              (std::vector<std::string>{"error centred: Bestand " + empty + " | kan niet geopend worden"}));
    EXPECT_EQ(dropRig.state.DefaultFolder, "/before/");
    // Without any file the drop returns false; with an unusable one, as above, it shows its
    // message and returns true.
    EXPECT_FALSE(DropFiles(dropRig.env, {}));

    // A first file that does not exist ends the open without a message or a window call. A later
    // file that is missing is reported, as FailedJoinKeepsTheListAndNamesTheFile shows.
    CheckRig gone;
    gone.state.DefaultFolder = "/before/";
    AfbrSpeedOpen(gone.env, {folder() + "gone.txt"});
    EXPECT_TRUE(gone.messages.shown.empty());
    EXPECT_EQ(gone.state.DefaultFolder, "/before/");
    EXPECT_TRUE(gone.window.calls.empty());
}

TEST_F(FileCommands, LoadListFileReportsEachFailure) {
    rig.state.WordList.add(u"kept!word");
    struct Case {
        std::string file;
        std::string message;
        int countAfter;
    };
    const std::string empty = write("empty.txt", "");
    // The first pair is valid and the record of the second is broken, so the load fails when one
    // word is already in the list.
    const std::string bad =
        write("bad.txt", workFileBytes({"ab!c", "1:2:-1:-1:-1:-1::-1:-1:-1", "de!f", "3:x"}));
    const Case cases[] = {
        {folder() + "missing.txt", "error centred: Can't open " + folder() + "missing.txt!", 1},
        {empty, "error centred: Error reading " + empty + "!", 1},
        {bad, "error: Cannot load bad.txt!", 1}, // the pair before the bad one stays
    };
    // The cases share one state and their order counts. The first two fail before the list is
    // touched and leave kept!word; the third replaces it with ab!c. The count is 1 each time, so
    // only the comparison after the loop tells these outcomes apart.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        rig.messages.shown.clear();
        rig.state.CurrentFile = c.file;
        EXPECT_FALSE(LoadListFile(rig.env, rig.state.CurrentFile, true));
        EXPECT_EQ(rig.messages.shown, std::vector<std::string>{c.message});
        EXPECT_EQ(rig.state.WordList.count(), c.countAfter);
    }
    EXPECT_EQ(words(rig.state), std::vector<std::string>{"ab!c"});
    EXPECT_EQ(rig.window.status, "");
    // A failing load has to end the busy display too. The two prefixes do not overlap, because
    // "not busy" does not start with "busy".
    EXPECT_EQ(rig.window.callsStartingWith("busy").size(), rig.window.callsStartingWith("not busy").size());
}

TEST_F(FileCommands, LoadSetsTheDefaultFolderAndForgetsTheLastFileCheck) {
    // Filled beforehand, as an empty list at the end would otherwise not prove that the load
    // cleared it.
    rig.state.LastFileCheck = {"/x/a.indd"};
    rig.state.DefaultFolder = "/elsewhere/";
    rig.state.CurrentFile = write("hyphens.txt", m_work);
    EXPECT_TRUE(LoadListFile(rig.env, rig.state.CurrentFile, false));
    EXPECT_EQ(rig.state.DefaultFolder, folder());
    EXPECT_TRUE(rig.state.LastFileCheck.empty());
    EXPECT_EQ(rig.window.callsStartingWith("ShowStatus"),
              (std::vector<std::string>{"ShowStatus Loading file(s)..."}));
}

TEST_F(FileCommands, InDesignFilesGoToTheCheckWhateverFollows) {
    auto host = StandinHost::load(kDataDir + "book-session.json");
    // The rig gets a plain pointer and host stays the owner, so host must live until the last
    // command that uses it; the second rig below shares it.
    rig.env.titles = host.get();
    rig.state.DamagedFiles = {"/x/hyphens.txt"}; // a check replaces the list that failed to load
    AfbrSpeedOpen(rig.env, {kDataDir + "gamma.indd", kDataDir + "beta.indd"});
    EXPECT_TRUE(rig.state.DamagedFiles.empty());
    EXPECT_EQ(words(rig.state), (std::vector<std::string>{"ano!ther", "fi!nal", "hy!phen"}));
    // The names are kept as passed in and in the order given, whereas the words found in both
    // documents form one sorted list.
    EXPECT_EQ(rig.state.LastFileCheck,
              (std::vector<std::string>{kDataDir + "gamma.indd", kDataDir + "beta.indd"}));
    EXPECT_EQ(rig.state.DefaultFolder, kHostDataDir);
    EXPECT_EQ(rig.window.callsStartingWith("ShowWordList").size(), 1u);

    // A text file dropped after an InDesign file goes to the check too, where InDesign
    // cannot open it: the error is shown and the list of what was found before stays.
    const std::string text = write("notes.txt", m_plain);
    CheckRig dropRig;
    dropRig.env.titles = host.get();
    DropFiles(dropRig.env, {kDataDir + "alpha.indd", text});
    ASSERT_EQ(dropRig.messages.shown.size(), 1u);
    // With start position 0, rfind can match only at the very beginning, so this tests for a
    // prefix and leaves the rest of the message open.
    EXPECT_EQ(dropRig.messages.shown[0].rfind("error: ", 0), 0u);
    EXPECT_EQ(words(dropRig.state), std::vector<std::string>{"hy!phen"});
    EXPECT_EQ(dropRig.window.callsStartingWith("ShowWordList").size(), 1u);
    // Neither gamma.indd nor alpha.indd stays open after being checked, even though the second
    // check failed. beta.indd was checked as well and is still open.
    EXPECT_EQ(host->openDocumentNames(), (std::vector<std::string>{"Untitled-1", "beta.indd"}));
}

} // namespace

namespace {

// A list file that vanishes between the choice and the join: the list shown stays, and an
// older joined file is not read in its place.
TEST_F(FileCommands, FailedJoinKeepsTheListAndNamesTheFile) {
    const std::string a = write("a.txt", "x!y 1\n");
    // Placed second on purpose: the first file exists, so the command gets as far as the join
    // before it fails.
    const std::string gone = folder() + "gone.txt";
    write(kJoinedListName, "old!er 9\n");
    // Open and drop must behave alike here, down to the wording of the message, unlike their two
    // texts for an empty first file.
    for (bool drop : {false, true}) {
        SCOPED_TRACE(drop ? "drop" : "open");
        CheckRig r;
        r.state.WordList.add(u"kept!word");
        if (drop)
            EXPECT_TRUE(DropFiles(r.env, {a, gone}));
        else
            AfbrSpeedOpen(r.env, {a, gone});
        EXPECT_EQ(r.messages.shown, std::vector<std::string>{"error centred: Can't open " + gone + "!"});
        EXPECT_EQ(words(r.state), std::vector<std::string>{"kept!word"});
    }
}

} // namespace

namespace {

/// A test of something that once blocked on a pipe ends by the alarm instead of hanging.
struct HangGuard {
#ifndef _WIN32
    // A blocked system call cannot be ended by a failing expectation. SIGALRM, by default, ends
    // the whole process after 20 seconds.
    HangGuard() { ::alarm(20); }
    // Cancels the pending alarm; otherwise it would end the process during some later test.
    ~HangGuard() { ::alarm(0); }
#endif
    // The destructor of a copy would cancel the alarm while the original still relies on it.
    HangGuard(const HangGuard&) = delete;
    HangGuard& operator=(const HangGuard&) = delete;
};

TEST_F(FileCommands, DroppedWorkFileIsMergedAndShownAsTheOpenCommandShowsIt) {
    // Three pairs, out of order and with zeb!ra twice: sorting and merging must give two words
    // with three records.
    const std::string work = write(
        "hyphens.txt", workFileBytes({"zeb!ra", "1:2:-1:-1:-1:-1::-1:-1:-1", "ab!c",
                                      "1:3:-1:-1:-1:-1::-1:-1:-1", "zeb!ra", "2:4:-1:-1:-1:-1::-1:-1:-1"}));
    // The open supplies the reference; the drop of the same file is compared with it in words,
    // status, focus and edit text.
    AfbrSpeedOpen(rig.env, {work});
    CheckRig dropRig;
    dropRig.state.CollationLocale = "en_US";
    EXPECT_TRUE(DropFiles(dropRig.env, {work}));

    EXPECT_EQ(words(rig.state), (std::vector<std::string>{"ab!c", "zeb!ra"}));
    EXPECT_EQ(words(dropRig.state), words(rig.state));
    // After sorting, index 1 is zeb!ra, which holds both of its records. With the one of ab!c that
    // makes the 3 hyphenations in the status.
    EXPECT_EQ(dropRig.state.WordList.occurrences(1)->count(), 2);
    EXPECT_EQ(dropRig.window.status, "2 words in list; 3 hyphenations");
    EXPECT_EQ(dropRig.window.status, rig.window.status);
    EXPECT_EQ(dropRig.view.rows, 2);
    EXPECT_EQ(dropRig.view.focused, rig.view.focused);
    EXPECT_EQ(dropRig.window.editText, rig.window.editText);
    EXPECT_EQ(dropRig.view.updateDepth, 0);
}

TEST_F(FileCommands, CtrlZIsCutOnlyWhenItIsTheLastCharacterInTheFilesEncoding) {
    const std::string body = workFileBytes({"ab!c", "1:2:-1:-1:-1:-1::-1:-1:-1"});
    // The explicit length is needed because the text starts with a zero byte: a string made from
    // the bare literal would end there. Six units of two bytes make 12.
    const std::string bigEndian = "\xFE\xFF" + std::string("\0a\0b\0!\0c\0\r\0\n", 12);
    // Files whose last byte is 1A, or whose last two are 1A 00, need not end in Ctrl+Z. In
    // little-endian order U+1A2B is stored as 2B 1A, and in big-endian order U+1A00 is stored as
    // 1A 00, just like Ctrl+Z in the other order. Such characters must survive. The UTF-8 literals
    // are split after BF because the hex escape would otherwise take in the letters a and b.
    const struct {
        const char* what;
        std::string bytes;
        std::string after;
    } cases[] = {
        {"8-bit, Ctrl+Z", "ab!c 1\n\x1A", "ab!c 1\n"},
        {"UTF-8 with byte-order mark, Ctrl+Z",
         "\xEF\xBB\xBF"
         "ab!c 1\n\x1A",
         "\xEF\xBB\xBF"
         "ab!c 1\n"},
        {"UTF-16LE, U+001A", body + std::string("\x1A\0", 2), body},
        {"UTF-16LE, U+1A2B", body + "\x2B\x1A", body + "\x2B\x1A"},
        {"UTF-16BE, U+001A", bigEndian + std::string("\0\x1A", 2), bigEndian},
        {"UTF-16BE, U+2B1A", bigEndian + "\x2B\x1A", bigEndian + "\x2B\x1A"},
        {"UTF-16BE, U+1A00", bigEndian + std::string("\x1A\0", 2), bigEndian + std::string("\x1A\0", 2)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CheckRig r;
        r.state.CurrentFile = write("list.txt", c.bytes);
        // The return value is ignored: what counts here is the bytes left on disk and that no
        // message was shown.
        LoadListFile(r.env, r.state.CurrentFile, false);
        EXPECT_EQ(readFile(r.state.CurrentFile), c.after);
        // The streamed part is evaluated only when the expectation fails, and then there is at
        // least one message to print.
        EXPECT_TRUE(r.messages.shown.empty()) << r.messages.shown[0];
    }
}

TEST_F(FileCommands, PipesAreRefusedBeforeTheyAreRead) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows keeps named pipes and devices out of the file system";
#else
    // Opening a pipe for reading blocks until somebody opens it for writing, and here nobody does.
    // A missing file type check would thus hang the test.
    const HangGuard guard;
    const std::string pipe = folder() + "pipe.txt";
    // The rest means nothing without the pipe, hence ASSERT, which leaves the test at once.
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const std::string list = write("a.txt", "x!y 1\n");
    const std::string refused = "error centred: Can't open " + pipe + "! | Not a regular file";

    rig.state.WordList.add(u"kept!word");
    rig.state.CurrentFile = pipe;
    EXPECT_FALSE(LoadListFile(rig.env, rig.state.CurrentFile, true));
    EXPECT_EQ(rig.messages.shown, std::vector<std::string>{refused});
    EXPECT_EQ(words(rig.state), std::vector<std::string>{"kept!word"});

    for (bool drop : {false, true}) {
        SCOPED_TRACE(drop ? "drop" : "open");
        CheckRig r;
        r.state.WordList.add(u"kept!word");
        if (drop)
            DropFiles(r.env, {list, pipe});
        else
            AfbrSpeedOpen(r.env, {list, pipe});
        EXPECT_EQ(r.messages.shown, std::vector<std::string>{refused});
        EXPECT_EQ(words(r.state), std::vector<std::string>{"kept!word"});
        // The ordinary list comes first in the set, yet no joined file may remain, not even one
        // holding just that list.
        EXPECT_FALSE(fs::exists(joined()));
    }
#endif
}

TEST_F(FileCommands, LoadMarksTheFilesOfAListThatFailedPartWay) {
    // The damage sits in the middle pair: ab!c before it is kept, and gh!i after it is not loaded
    // although its own pair is sound.
    const std::string damaged =
        write("hyphens.txt", workFileBytes({"ab!c", "1:2:-1:-1:-1:-1::-1:-1:-1", "de!f", "3:x:-1", "gh!i",
                                            "5:6:-1:-1:-1:-1::-1:-1:-1"}));
    const std::string good = write("good.txt", m_work);
    const std::string plain = write("plain.txt", "x!y 1\n");

    AfbrSpeedOpen(rig.env, {damaged});
    EXPECT_EQ(rig.messages.shown, std::vector<std::string>{"error: Cannot load hyphens.txt!"});
    EXPECT_EQ(words(rig.state), std::vector<std::string>{"ab!c"});
    EXPECT_EQ(rig.state.DamagedFiles, std::vector<std::string>{damaged});

    // A file that cannot be read at all leaves the list, and its mark, as they were.
    rig.state.CurrentFile = folder() + "missing.txt";
    EXPECT_FALSE(LoadListFile(rig.env, rig.state.CurrentFile, true));
    EXPECT_EQ(rig.state.DamagedFiles, std::vector<std::string>{damaged});

    // The marks belong to the list now shown, so a list that loads completely removes them.
    AfbrSpeedOpen(rig.env, {good});
    EXPECT_TRUE(rig.state.DamagedFiles.empty());

    // For a joined list every source is marked: which one broke is not known.
    DropFiles(rig.env, {damaged, good});
    EXPECT_EQ(rig.state.DamagedFiles, (std::vector<std::string>{damaged, good}));
    // A drop that loads completely clears the marks of both earlier sources as well.
    DropFiles(rig.env, {plain});
    EXPECT_TRUE(rig.state.DamagedFiles.empty());
}

} // namespace
