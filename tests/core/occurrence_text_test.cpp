/*
 * Compares the text that OccurrenceText gives for a hyphenrec with the expected UTF-8 string, with
 * and without page numbers. With them the text starts from page and pageline, without them from
 * story and line. A footnote adds its number and its own line.
 */
#include "core/occurrence_text.h"

#include <gtest/gtest.h>

#include "core/hyphenrec.h"

namespace {

hyphenrec occurrence(int32_t story, int32_t line) {
    hyphenrec rec;
    rec.story = story;
    rec.line = line;
    return rec;
}

TEST(OccurrenceTextTest, WithAndWithoutPageNumbers) {
    struct Case {
        const char* name;
        hyphenrec rec;
        bool pagenumbers;
        const char* text;
    };
    hyphenrec story = occurrence(12, 7);
    story.page = "12";
    story.pageline = 7;
    // The two footnote numbers differ so that a mix-up shows: with pages the text must say f1,
    // never f4.
    hyphenrec footnote = occurrence(3, 2);
    footnote.footnote = 4;
    footnote.footnoteonpage = 1;
    footnote.page = "12";
    footnote.pageline = 30;
    hyphenrec footnoteWithoutPages = occurrence(3, 4);
    footnoteWithoutPages.footnote = 2;
    hyphenrec inTable = occurrence(3, 41);
    inTable.table = 2;
    inTable.cell = 5;
    hyphenrec romanPage = occurrence(1, 3);
    romanPage.page = "iv";
    romanPage.pageline = 11;
    hyphenrec accentedPage = occurrence(1, 3);
    accentedPage.page = "\u00EFv";
    accentedPage.pageline = 2;
    // The byte 0xFF cannot occur in UTF-8, so U+FFFD has to take its place.
    hyphenrec brokenPage = occurrence(1, 3);
    brokenPage.page = "x\xFF";
    brokenPage.pageline = 2;
    // A record whose page fields are unset gives ":-1"; it does not fall back to story and line.
    const Case cases[] = {
        {"story text, page numbers", story, true, "12:7"},
        {"footnote, page numbers", footnote, true, "12:30f1:2"},
        {"story text", occurrence(3, 41), false, "3:41"},
        {"footnote", footnoteWithoutPages, false, "3:f2:4"},
        {"table and cell do not show", inTable, false, "3:41"},
        {"page name as it stands", romanPage, true, "iv:11"},
        {"before the page pass", occurrence(5, 9), true, ":-1"},
        {"page name beyond ASCII", accentedPage, true, "\u00EFv:2"},
        {"malformed page name", brokenPage, true, "x\uFFFD:2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(core::OccurrenceText(c.rec, c.pagenumbers), c.text);
    }
}

} // namespace
