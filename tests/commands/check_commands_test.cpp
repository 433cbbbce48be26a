#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "check_fakes.h"
#include "util/utf.h"
#include "host/standin_host.h"
#include "commands/check_commands.h"
#include "commands/file_commands.h"
#include "core/collation.h"
#include "core/ordering.h"
#include "indesign/scan.h"

namespace {

using namespace commands;

using checktest::CheckRig;
using checktest::readFile;

// Ends with a slash, so file names are simply appended.
const std::string kDataDir = std::string(CESURIX_TEST_DATA) + "/check/";
// The data folder as the stand-in names its documents: absolute and normal, so "Z:\work\..."
// for "/work/..." under wine.
const std::string kHostDataDir = std::filesystem::absolute(kDataDir).lexically_normal().string();

/// Every entry of the list with all fields of each occurrence, one entry a line:
/// word TAB story:line:footnote:footnoteonpage:table:cell:page:pageline:bookdoc:inlineframe; ...
std::string dumpList(const TMyStringList& list) {
    std::string out;
    for (int i = 0; i < list.count(); ++i) {
        out += utf16ToUtf8(list.word(i));
        const Treclist* occurrences = list.occurrences(i);
        // The pointer is tested in the loop condition: an entry with no occurrences gives its word
        // alone, without a tab.
        for (int j = 0; occurrences && j < occurrences->count(); ++j) {
            const hyphenrec& r = *occurrences->record(j);
            out += j == 0 ? "\t" : "; ";
            for (const int32_t v : {r.story, r.line, r.footnote, r.footnoteonpage, r.table, r.cell})
                out += std::to_string(v) + ":";
            out += r.page.str() + ":" + std::to_string(r.pageline) + ":" + std::to_string(r.bookdoc) + ":" +
                   std::to_string(r.inlineframe);
        }
        out += "\n";
    }
    return out;
}

std::string dumpList(const ProgramState& state) {
    return dumpList(state.WordList);
}

// The text of each row as VSGetText gives it for display, whereas dumpList shows the stored
// fields.
std::string rows(const ProgramState& state) {
    std::string out;
    for (int i = 0; i < state.WordList.count(); ++i)
        out += utf16ToUtf8(VSGetText(state, i)) + "\n";
    return out;
}

// A rig with a host loaded from a session file in the data folder. The rig owns the host;
// env.titles is only a pointer to it, so the host must live as long as commands are run.
struct HostRig : CheckRig {
    explicit HostRig(const std::string& session) : host(StandinHost::load(kDataDir + session)) {
        env.titles = host.get();
        // A fixed locale makes sorting and merging independent of the machine's settings.
        state.CollationLocale = "en_US";
    }
    std::vector<std::string> journal() const {
        std::vector<std::string> lines;
        // Script entries are left out, so the expected journals list what happened to documents
        // and do not change with the scripts the check sends.
        for (const JournalEntry& entry : host->journal().entries())
            if (entry.kind != JournalEntry::Kind::Script)
                lines.push_back(entry.line());
        return lines;
    }
    std::unique_ptr<StandinHost> host;
};

TEST(Check, ListsMatchTheExpectedFiles) {
    struct Case {
        const char* session;
        bool book;
        IncludeOptions include;
        const char* expected;
    };
    // The include flags are given by position, so a new member in the middle of IncludeOptions
    // would shift the meaning of these rows; empty braces take the defaults. The CS2 session
    // shares its expected file with the newer one: both must give the same list.
    const Case cases[] = {
        {"story-session.json", false, {}, "story.expected"},
        {"story-session.json", false, {true, true, true, false}, "story-soft.expected"},
        {"story-session.json", false, {false, false, false, false}, "story-plain.expected"},
        {"story-session.json", false, {true, true, false, true}, "story-pages.expected"},
        {"story-session-cs2.json", false, {true, true, false, true}, "story-pages.expected"},
        {"book-session.json", true, {}, "book.expected"},
        {"book-session.json", true, {true, true, false, true}, "book-pages.expected"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        // A new rig for each row, so no words, options or messages carry over from the row before.
        HostRig rig(c.session);
        rig.state.Include = c.include;
        if (c.book)
            IdboekClick(rig.env);
        else
            IDActiefClick(rig.env);
        EXPECT_EQ(dumpList(rig.state), readFile(kDataDir + c.expected));
        EXPECT_TRUE(rig.messages.shown.empty());
    }
}

TEST(Check, BreakLeftOpenAtAStoryEndIsNotCompletedByItsCells) {
    // Story 3 ends with "sto", its table's first cell begins with "ry": two unrelated words.
    HostRig rig("story-session.json");
    IDActiefClick(rig.env);
    // The exclamation mark stands where the word is broken, so a wrong join of "sto" and "ry"
    // would be listed as "sto!ry".
    for (int i = 0; i < rig.state.WordList.count(); ++i)
        EXPECT_NE(utf16ToUtf8(rig.state.WordList.word(i)), "sto!ry");
    EXPECT_EQ(dumpList(rig.state), readFile(kDataDir + "story.expected"));
}

// Lets a DocumentWalk run without a window: progress reports are dropped, and the answer to
// stopRequested is always no, so the walk goes on to its end.
struct QuietWalkPort final : indesign::WalkPort {
    void documentStarted(int32_t, const std::string&) override {}
    void storyStarted(const indesign::StoryPlace&) override {}
    void pagesStarted(const indesign::StoryPlace&) override {}
    void documentDone(int32_t, int32_t) override {}
    bool stopRequested() override { return false; }
};

TEST(Check, MergingAsTheCheckGoesGivesWhatMergingAtTheEndGives) {
    // Case variants, and an accent composed or not, interleaved across three stories: the
    // check's list must equal the walk's one entry per occurrence merged at the end.
    for (const bool pages : {false, true}) {
        SCOPED_TRACE(pages ? "pages" : "no pages");
        HostRig rig("variants-session.json");
        rig.state.Include.pagenumbers = pages;
        IDActiefClick(rig.env);

        // Filled by the walk with no merging, so each occurrence is an entry of its own. The walk
        // takes its version, code page and options from the state of the check above, so both read
        // the document under the same settings.
        TMyStringList plain;
        QuietWalkPort port;
        indesign::DocumentWalk walk(indesign::ConnectForCheck(rig.state.InDesignVersion), rig.state.InDesignVersion,
                                    rig.state.AnsiCodePage, rig.state.Include, plain, port);
        // No file list and no book. A walk that could not choose its documents has nothing to run,
        // so the test ends here in that case.
        ASSERT_TRUE(walk.choose(std::nullopt, false));
        walk.run();
        EXPECT_EQ(plain.count(), 10);
        int plainCount = 0;
        // Uses the same locale as the rig; a different one could order or merge the variants
        // differently and the lists would not be comparable.
        ASSERT_TRUE(core::SortAndMerge(plain, plainCount, WordCollator("en_US")));
        EXPECT_EQ(rig.state.HyphenationCount, plainCount);
        EXPECT_EQ(dumpList(rig.state), dumpList(plain));
        // Ten occurrences end as three words, so the merging really took place; two lists left
        // unmerged could be equal as well.
        EXPECT_EQ(rig.state.WordList.count(), 3);
    }
}

TEST(Check, RowsShowPagesAndFootnotesPerPage) {
    HostRig rig("story-session.json");
    rig.state.Include.pagenumbers = true;
    IDActiefClick(rig.env);
    EXPECT_EQ(rows(rig.state), readFile(kDataDir + "story-pages.rows"));
    // Eleven hyphenations in ten words: one of the words occurs twice and is counted once in the
    // list.
    EXPECT_EQ(rig.window.status, "10 words in list; 11 hyphenations");
}

TEST(Check, BookOpensOnlyItsClosedDocumentsAndClosesThemUnsaved) {
    HostRig rig("book-session.json");
    IdboekClick(rig.env);
    // The unsaved document met while looking for paths does not end the check.
    EXPECT_TRUE(rig.messages.shown.empty());
    // beta.indd is missing here because the session already has it open: it is neither opened nor
    // closed. The order matters too, as alpha.indd must be closed before gamma.indd is opened.
    const std::vector<std::string> expected = {
        "open " + kHostDataDir + "alpha.indd window=false", "close alpha.indd save=no",
        "open " + kHostDataDir + "gamma.indd window=false", "close gamma.indd save=no"};
    EXPECT_EQ(rig.journal(), expected);
    // What was open before the check is still open, and nothing the check opened is left behind.
    EXPECT_EQ(rig.host->openDocumentNames(), (std::vector<std::string>{"Untitled-1", "beta.indd"}));
    EXPECT_EQ(rig.state.DefaultFolder, kHostDataDir);
    EXPECT_EQ(rig.host->scriptVersion(), 6.0);

    EXPECT_EQ(rig.window.callsStartingWith("progress"),
              (std::vector<std::string>{"progress 0", "progress 0", "progress 50", "progress 100",
                                        "progress hidden"}));
    // The hint offers Abort only while the check runs and must be put back at the end; the timer
    // and ScanBusy below follow the same rule.
    EXPECT_EQ(rig.window.callsStartingWith("hint"),
              (std::vector<std::string>{"hint Abort", "hint Exit without saving"}));
    EXPECT_EQ(rig.window.callsStartingWith("timer"),
              (std::vector<std::string>{"timer 1000", "timer stopped"}));
    EXPECT_FALSE(rig.state.ScanBusy);
    // A book check leaves no file list behind; the list is filled when ScanDocuments is given
    // files, as a later test shows.
    EXPECT_TRUE(rig.state.LastFileCheck.empty());
}

TEST(Check, StopRequestEndsTheBookAfterTheCurrentDocument) {
    HostRig rig("book-session.json");
    // Sets the flag when the check lets the window process its messages, which is when a user's
    // click on Abort would arrive.
    rig.window.onProcessMessages = [&rig] { rig.state.StopRequested = true; };
    IdboekClick(rig.env);
    // Only the word of the first document is there, with book document number 1.
    EXPECT_EQ(dumpList(rig.state), "hy!phen\t1:1:-1:-1:-1:-1::-1:1:-1\n");
    // The stop does not cut short the document in hand: alpha.indd is still closed, without
    // saving.
    EXPECT_EQ(rig.journal(), (std::vector<std::string>{"open " + kHostDataDir + "alpha.indd window=false",
                                                        "close alpha.indd save=no"}));
    // The command must clear the flag itself, or the next check would stop as soon as it began.
    EXPECT_FALSE(rig.state.StopRequested);
    EXPECT_EQ(rig.window.status, "Stopped: 1 words so far") << "not a complete-looking count";
}

TEST(Check, FileNameWithAQuoteStillYieldsItsLines) {
    HostRig rig("story-session.json");
    // The apostrophe would end a script literal in single quotes if the name were inserted as it
    // stands.
    ASSERT_TRUE(ScanDocuments(rig.env, std::vector<std::string>{kDataDir + "o'brien.indd"}, false));
    // With a single file the book document number, the field before the last, stays -1; the next
    // test lists two files, and there the same word carries 1.
    EXPECT_EQ(dumpList(rig.state), "na!me\t1:1:-1:-1:-1:-1::-1:-1:-1\n");
    EXPECT_EQ(rig.state.LastFileCheck, std::vector<std::string>{kDataDir + "o'brien.indd"});
}

TEST(Check, ADocumentThatCannotBeOpenedKeepsWhatTheEarlierOnesGave) {
    HostRig rig("story-session.json");
    const std::string missing = kDataDir + "missing.indd";
    // The result is false although the first file was read. The failure is reported once, with the
    // path, and the words already found stay in the list.
    EXPECT_FALSE(ScanDocuments(rig.env, std::vector<std::string>{kDataDir + "o'brien.indd", missing}, false));
    ASSERT_EQ(rig.messages.shown.size(), 1u);
    EXPECT_NE(rig.messages.shown[0].find(missing), std::string::npos) << rig.messages.shown[0];
    EXPECT_EQ(dumpList(rig.state), "na!me\t1:1:-1:-1:-1:-1::-1:1:-1\n");
}

TEST(Check, FileNamesThatCouldBreakTheScriptAreEscaped) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "cesurix-check-names";
    // Leftovers of an earlier run must go first, because copy_file fails when its target exists.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    // Put unescaped into a script, this name would end the literal and the call, then close the
    // first open document. The check of the open documents further down would notice that.
    std::vector<std::string> names = {"x');app.documents.item(0).close(); ('.indd"};
#ifndef _WIN32
    // Windows file names hold neither control characters nor a backslash. U+2028 they may hold,
    // but wine as CTest starts it cannot create that name (it stores names in the Unix locale).
    names.insert(names.end(), {"para\u2028sep.indd", "line\nbreak.indd", "tail\\.indd"});
#endif
    std::vector<std::string> paths;
    for (const std::string& name : names) {
        // Through UTF-16: a narrow path is in the system's code page on Windows.
        const std::filesystem::path file = dir / std::filesystem::path(utf8ToUtf16(name));
        // Converted back from the path, so that the text given to ScanDocuments is UTF-8 on each
        // platform.
        paths.push_back(utf16ToUtf8(file.u16string()));
        std::filesystem::copy_file(kDataDir + "alpha.indd", file);
    }
    HostRig rig("story-session.json");
    ASSERT_TRUE(ScanDocuments(rig.env, paths, false)) << testing::PrintToString(rig.messages.shown);
    ASSERT_EQ(rig.state.WordList.count(), 1);
    // Each file is a copy of alpha.indd, so the same word comes from all of them: one entry, with
    // one occurrence per file.
    EXPECT_EQ(rig.state.WordList.occurrences(0)->count(), static_cast<int>(paths.size()));
    EXPECT_TRUE(rig.messages.shown.empty());
    EXPECT_EQ(rig.host->openDocumentNames(), (std::vector<std::string>{"story.indd", "o'brien.indd"}));
    std::filesystem::remove_all(dir);
}

TEST(Check, NothingOpen) {
    // With no host at all the command throws, and the caller gets the exception. The busy flag,
    // the hint and the timer must have been put back all the same.
    CheckRig noSession;
    EXPECT_THROW(IDActiefClick(noSession.env), AutomationError);
    EXPECT_FALSE(noSession.state.ScanBusy);
    EXPECT_EQ(noSession.window.callsStartingWith("hint").back(), "hint Exit without saving");
    EXPECT_EQ(noSession.window.callsStartingWith("timer").back(), "timer stopped");

    // A host that runs with nothing open is a different case: checking the active document gives
    // an empty list and a status text, with no message.
    auto host = StandinHost::loadText(R"({"format": "cesurix-session/1", "version": "CS5"})");
    CheckRig empty;
    empty.env.titles = host.get();
    IDActiefClick(empty.env);
    EXPECT_TRUE(empty.messages.shown.empty());
    EXPECT_EQ(empty.state.WordList.count(), 0);
    EXPECT_EQ(empty.window.status, "No hyphenated words");

    IdboekClick(empty.env);
    // The rig is used again, but the first command showed nothing, so this single message comes
    // from the book check.
    ASSERT_EQ(empty.messages.shown.size(), 1u);
    EXPECT_EQ(empty.messages.shown[0].rfind("error: ", 0), 0u) << empty.messages.shown[0];
    EXPECT_NE(empty.messages.shown[0].find("book"), std::string::npos) << empty.messages.shown[0];
}

TEST(Check, UnsavedActiveDocumentIsReported) {
    // The document has a name but no path, as one that was never saved. Its text does contain a
    // broken word, so the empty list shows that the check refused the document and did not just
    // find nothing.
    auto host = StandinHost::loadText(R"({"format": "cesurix-session/1", "documents": [
        {"format": "cesurix-document/1", "name": "Untitled-1", "pages": ["1"],
         "stories": [{"lines": ["Never sa", "ved."]}]}]})");
    CheckRig rig;
    rig.env.titles = host.get();
    IDActiefClick(rig.env);
    ASSERT_EQ(rig.messages.shown.size(), 1u);
    EXPECT_EQ(rig.state.WordList.count(), 0);
}

TEST(Check, DocumentsOfTheSameNameEachGiveTheirOwnLines) {
    // Two documents of one name from different folders: the active one, and each of a file
    // list, must be read, not the first of that name. Names that could end or alter a script
    // literal too.
    std::vector<std::string> names = {"a.indd", R"(line\nbreak\u2028\".indd)"};
#ifndef _WIN32
    names.push_back(R"(o'brien\\x.indd)"); // a backslash separates folders on Windows
#endif
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        // Both documents have the same name, and activeDocument counts from 0, so 1 is the one in
        // /two/. Its word is "spin!ach"; reading the first document of that name would give
        // "ham!burger" instead.
        auto host = StandinHost::loadText(R"({"format": "cesurix-session/1", "documents": [
            {"path": "/one/)" + name + R"(", "stories": [{"lines": ["first ham", "burger."]}]},
            {"path": "/two/)" + name + R"(", "stories": [{"lines": ["second spin", "ach."]}]}],
            "activeDocument": 1})");
        CheckRig rig;
        rig.env.titles = host.get();
        rig.state.CollationLocale = "en_US";
        IDActiefClick(rig.env);
        EXPECT_EQ(dumpList(rig.state), "spin!ach\t1:1:-1:-1:-1:-1::-1:-1:-1\n");
        EXPECT_TRUE(rig.messages.shown.empty());

        // Taken from the host, because the name above still has its JSON escapes; the paths below
        // need the decoded form.
        const std::string second = host->openDocumentNames().at(1);
        // The order of the files is the reverse of the order in the session. The list is sorted by
        // word, so "ham!burger" comes first but carries number 2, since /one/ is the second file
        // given.
        ASSERT_TRUE(ScanDocuments(rig.env, std::vector<std::string>{"/two/" + second, "/one/" + second}, false));
        EXPECT_EQ(dumpList(rig.state), "ham!burger\t1:1:-1:-1:-1:-1::-1:2:-1\n"
                                       "spin!ach\t1:1:-1:-1:-1:-1::-1:1:-1\n");
    }
}

TEST(Check, FileNamesThatAreNotUtf8AreCheckedAndClosed) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows file names are UTF-16: every one reaches the program as UTF-8";
#endif
    // The byte E9 with no continuation bytes after it is not valid UTF-8, so any conversion on the
    // way would fail or change the name.
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "cesurix-check-bytes\xE9";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const std::string document = (dir / "caf\xE9.indd").string();
    // The temporary stream is closed at the end of the statement, so each file is complete before
    // a host reads it.
    std::ofstream(document) << readFile(kDataDir + "alpha.indd");
    std::ofstream(dir / "ch.indd") << readFile(kDataDir + "alpha.indd");
    // The chapter is named relative to the book, so its full name gets the odd byte from the
    // folder alone.
    std::ofstream(dir / "b.indb") << R"({"format": "cesurix-book/1", "contents": ["ch.indd"]})";
    std::ofstream(dir / "s.json") << R"({"format": "cesurix-session/1", "books": ["b.indb"]})";

    {
    // A file of the list, opened, checked and closed by its own bytes.
    HostRig rig("story-session.json");
    ASSERT_TRUE(ScanDocuments(rig.env, std::vector<std::string>{document}, false));
    EXPECT_EQ(dumpList(rig.state), "hy!phen\t1:1:-1:-1:-1:-1::-1:-1:-1\n");
    EXPECT_TRUE(rig.messages.shown.empty());
    // Opened by the full path and closed by the name, both with the byte E9 unchanged.
    EXPECT_EQ(rig.journal(), (std::vector<std::string>{"open " + document + " window=false",
                                                        "close caf\xE9.indd save=no"}));
    EXPECT_EQ(rig.state.DefaultFolder, dir.string() + "/");
    EXPECT_EQ(rig.host->openDocumentNames(), (std::vector<std::string>{"story.indd", "o'brien.indd"}));
    }

    // A book in a folder whose name is not UTF-8: its contents' full names come back as bytes.
    auto host = StandinHost::load((dir / "s.json").string());
    CheckRig book;
    book.env.titles = host.get();
    book.state.CollationLocale = "en_US";
    IdboekClick(book.env);
    // The message after the arrows is evaluated only if the expectation fails, and then the list
    // is not empty, so front() has an element.
    EXPECT_TRUE(book.messages.shown.empty()) << book.messages.shown.front();
    EXPECT_EQ(book.state.WordList.count(), 1);
    // The session had a book but no open document, so the chapter opened for the check must be
    // closed again.
    EXPECT_TRUE(host->openDocumentNames().empty());
    std::filesystem::remove_all(dir);
}

TEST(Check, APipeNamedAsADocumentIsRefusedWithAMessage) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows keeps named pipes and devices out of the file system";
#else
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "cesurix-check-pipe";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const std::string pipe = (dir / "p.indd").string();
    // Opening a pipe for reading waits until someone writes to it, and nobody does here: a host
    // that opened the file before looking at its type would hang.
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    // /dev/zero can be opened at once but has no end, so reading it whole would never finish. Both
    // must be refused by their file type.
    for (const std::string& path : {pipe, std::string("/dev/zero")}) {
        SCOPED_TRACE(path);
        HostRig rig("story-session.json");
        EXPECT_FALSE(ScanDocuments(rig.env, std::vector<std::string>{path}, false));
        ASSERT_EQ(rig.messages.shown.size(), 1u);
        // The path appears twice: once in the check's own words and once in the reason that the
        // host gives in brackets.
        EXPECT_EQ(rig.messages.shown[0], "error: Cannot open " + path + ": not a document this host can open (" +
                                             path + ": not a regular file)");
    }
    std::filesystem::remove_all(dir);
#endif
}

} // namespace
