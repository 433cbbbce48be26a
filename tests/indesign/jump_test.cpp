#include "indesign/jump.h"

#include <memory>
#include <filesystem>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/hyphenrec.h"
#include "core/list_error.h"
#include "host/standin_host.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using indesign::CBClick;

namespace {

// Ends in a slash, so file names are appended directly.
const std::string kData = std::string(CESURIX_TEST_DATA) + "/jump/";

// A bookdoc of -1 means that the occurrence carries no document number. Table, cell and footnote
// keep the defaults of hyphenrec until a test sets them.
hyphenrec occurrence(int32_t story, int32_t line, int32_t bookdoc = -1) {
    hyphenrec rec;
    rec.story = story;
    rec.line = line;
    rec.bookdoc = bookdoc;
    return rec;
}

// The book holds chapter1.indd (open, active) and chapter2.indd (closed); chapter2's story
// breaks in story line 1, in line 1 of its table's second cell and in line 1 of its footnote.
class JumpTest : public ::testing::Test {
protected:
    void load(const std::string& session) {
        // Replaces the host of an earlier load, and its journal with it.
        host = StandinHost::load(kData + session);
        state.InDesignVersion = 6;
    }

    std::vector<std::string> journal() const { return host->journal().lines(); }

    void jump(const hyphenrec& rec) {
        // The version goes in by reference, because CBClick fills it in when it is still 0. The
        // callback counts how often the focus is asked for.
        CBClick(state.LastFileCheck, state.InDesignVersion, host.get(), rec, [this] { ++focusCalls; });
    }

    std::unique_ptr<StandinHost> host;
    struct {
        int InDesignVersion = 0;
        // When filled, document numbers count from 1 in this list and not in the book.
        std::vector<std::string> LastFileCheck;
    } state;
    int focusCalls = 0;
};

TEST_F(JumpTest, SelectsTheLastWordOfTheLineInTheReopenedBookDocument) {
    load("book-session.json");
    hyphenrec inCell = occurrence(1, 1, 2);
    inCell.table = 1;
    inCell.cell = 2;
    hyphenrec inFootnote = occurrence(1, 1, 2);
    inFootnote.footnote = 1;
    struct Case {
        const char* name;
        hyphenrec rec;
        const char* selection;
    };
    const Case cases[] = {
        {"story text", occurrence(1, 1, 2), "story 1 line 1 word -1 \"chap\""},
        {"table cell", inCell, "story 1 table 1 cell 2 line 1 word -1 \"con\""},
        {"footnote", inFootnote, "story 1 footnote 1 line 1 word -1 \"wan\""},
    };
    // As the stand-in names the book's document: absolute and normal ("Z:\..." under wine).
    const std::string path = std::filesystem::absolute(kData + "chapter2.indd").lexically_normal().string();
    // The host is loaded once for all cases, so chapter2.indd stays open after the first. The
    // order of the cases therefore matters to the expected journal.
    bool first = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // ElementsAre compares the complete journal, so lines of the previous jump have to go
        // first.
        host->journal().clear();
        jump(c.rec);
        // The first jump opens the closed document from the book's path; later ones find it open.
        EXPECT_THAT(journal(), ElementsAre("open " + path + " window=true" + (first ? "" : " (already open)"),
                                           "select chapter2.indd " + std::string(c.selection) + " repW",
                                           "zoom 250"));
        first = false;
    }
    EXPECT_EQ(focusCalls, 3);
    EXPECT_EQ(host->activeDocumentName(), "chapter2.indd");
}

TEST_F(JumpTest, SingleDocumentOccurrenceUsesTheActiveDocument) {
    load("book-session.json");
    jump(occurrence(1, 1));
    // No "open" line: the active document is used as it is.
    EXPECT_THAT(journal(), ElementsAre("select chapter1.indd story 1 line 1 word -1 \"chap\" repW", "zoom 250"));
}

TEST_F(JumpTest, FindsTheVersionFirstWhenItIsStillUnknown) {
    load("book-session.json");
    state.InDesignVersion = 0;
    jump(occurrence(1, 1));
    EXPECT_EQ(state.InDesignVersion, 6) << "CS4 from the session's window title";
    // The selection and the zoom; finding the version adds no line of its own.
    EXPECT_EQ(journal().size(), 2u);
}

TEST_F(JumpTest, FailuresPassToTheCallerAndSelectNothing) {
    struct Case {
        const char* name;
        const char* session;
        hyphenrec rec;
        const char* error;
        int focusCalls;
    };
    // The focus count tells how far the jump came. With no book open it fails before the focus is
    // asked for (0). A missing line or story is noticed only afterwards (1).
    const Case cases[] = {
        {"no book open", "nobook-session.json", occurrence(1, 1, 2),
         "Index out of range: the application has 0 books; there is no book 1", 0},
        {"line beyond the story", "book-session.json", occurrence(1, 9),
         "Index out of range: story 1 has 2 lines; there is no line 9", 1},
        {"story beyond the document", "book-session.json", occurrence(4, 1),
         "Index out of range: document chapter1.indd has 1 story; there is no story 4", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        load(c.session);
        // The fixture lives through the whole loop, so the count would otherwise add up over the
        // cases.
        focusCalls = 0;
        try {
            jump(c.rec);
            // Unlike FAIL, this does not leave the function, so the remaining cases still run.
            ADD_FAILURE() << "no error";
        } catch (const AutomationError& error) {
            EXPECT_STREQ(error.what(), c.error);
        }
        EXPECT_EQ(focusCalls, c.focusCalls);
        // Other kinds of entry are allowed; the journal need not be empty.
        for (const JournalEntry& entry : host->journal().entries()) {
            EXPECT_NE(entry.kind, JournalEntry::Kind::Select);
            EXPECT_NE(entry.kind, JournalEntry::Kind::Zoom);
        }
        // Destroys this host before the next load creates another, so that two do not exist at
        // once.
        host.reset();
    }
}

TEST_F(JumpTest, WithoutInDesignTheErrorNamesIt) {
    state.InDesignVersion = 6;
    try {
        // Called directly, with no host and without the optional focus callback. Version 6 is what
        // puts CS4 into the message.
        CBClick(state.LastFileCheck, state.InDesignVersion, nullptr, occurrence(1, 1));
        FAIL() << "no error";
    } catch (const AutomationError& error) {
        EXPECT_STREQ(error.what(), "InDesign is not running: no automation server for InDesign.Application.CS4");
    }
}

// A check of several files numbers its documents in its own file list; the open book has
// other documents under the same numbers.
TEST_F(JumpTest, OccurrenceOfAFileCheckOpensTheCheckedFile) {
    load("book-session.json");
    state.LastFileCheck = {kData + "loose1.indd", kData + "loose2.indd"};
    // Number 2 is loose2.indd here; in the open book it would be chapter2.indd.
    jump(occurrence(1, 1, 2));
    EXPECT_THAT(journal(), ElementsAre("open " + kData + "loose2.indd window=true",
                                       "select loose2.indd story 1 line 1 word -1 \"sepa\" repW", "zoom 250"));
}

TEST_F(JumpTest, OccurrenceOfASingleFileCheckOpensThatFileNotTheActiveDocument) {
    load("book-session.json");
    // Even without a document number, a list of one file decides: the jump opens loose1.indd
    // although chapter1.indd is active.
    state.LastFileCheck = {kData + "loose1.indd"};
    jump(occurrence(1, 1));
    EXPECT_THAT(journal(), ElementsAre("open " + kData + "loose1.indd window=true",
                                       "select loose1.indd story 1 line 1 word -1 \"bro\" repW", "zoom 250"));
}

TEST_F(JumpTest, DocumentNumberOutsideTheCheckedFilesIsAListError) {
    load("book-session.json");
    state.LastFileCheck = {kData + "loose1.indd", kData + "loose2.indd"};
    try {
        // Number 3 with two checked files. The error names the number as given, and comes before a
        // document is opened or the focus is asked for.
        jump(occurrence(1, 1, 3));
        FAIL() << "no error";
    } catch (const ListError& error) {
        EXPECT_STREQ(error.what(), "List index out of bounds (3)");
    }
    EXPECT_THAT(journal(), IsEmpty());
    EXPECT_EQ(focusCalls, 0);
}

} // namespace
