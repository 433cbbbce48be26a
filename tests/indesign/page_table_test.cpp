/*
 * Checks two separate helpers: the table that turns a running line number into a page and a line
 * on it, and the building of script text from file names. Containers are added in reading order
 * with their last line, and a lookup returns the entry plus the base to subtract.
 */
#include "indesign/page_table.h"

#include <gtest/gtest.h>

#include "indesign/script_text.h"

namespace {

TEST(PageTable, ContainersOfOnePageShareAnEntry) {
    PageTable table;
    table.addContainer("1", 10);
    table.addContainer("1", 15);
    table.addContainer("2", 35);
    table.addContainer("3", 47);
    EXPECT_EQ(table.entries(), (std::vector<PageTableEntry>{{"1", 15}, {"2", 35}, {"3", 47}}));

    struct Case {
        int32_t line;
        std::string page;
        int32_t lineOnPage;
    };
    const Case cases[] = {{1, "1", 1}, {15, "1", 15}, {16, "2", 1}, {35, "2", 20}, {47, "3", 12}, {50, "3", 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const PageTable::Location where = table.lookup(c.line);
        ASSERT_NE(where.entry, nullptr);
        EXPECT_EQ(where.entry->name, c.page);
        EXPECT_EQ(c.line - where.base, c.lineOnPage);
    }
}

TEST(PageTable, PageMetAgainGetsANewEntry) {
    PageTable table;
    table.addContainer("4", 3);
    table.addContainer("9", 5);
    table.addContainer("4", 8);
    EXPECT_EQ(table.entries(), (std::vector<PageTableEntry>{{"4", 3}, {"9", 5}, {"4", 8}}));
    EXPECT_EQ(table.lookup(6).entry->name, "4");
    EXPECT_EQ(table.lookup(6).base, 5);
    EXPECT_EQ(PageTable().lookup(1).entry, nullptr);
}

TEST(ScriptText, FileNameCannotLeaveTheStringLiteral) {
    struct Case {
        std::u16string name;
        std::u16string inLiteral;
    };
    const Case cases[] = {
        {u"plain.indd", u"plain.indd"},
        {u"O'Brien.indd", u"O\\'Brien.indd"},
        {u"back\\slash.indd", u"back\\\\slash.indd"},
        {u"line\nfeed\r.indd", u"line\\u000Afeed\\u000D.indd"},
        {u"sep\u2028par\u2029.indd", u"sep\\u2028par\\u2029.indd"},
        {std::u16string(u"nul") + char16_t{0} + u"tab\t\x7f.indd", u"nul\\u0000tab\\u0009\\u007F.indd"},
        {u"Ünïcode €.indd", u"Ünïcode €.indd"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.inLiteral.begin(), c.inLiteral.end()));
        EXPECT_EQ(EscapeScriptString(c.name), c.inLiteral);
    }
    EXPECT_EQ(StoryLinesScript(u"a'b.indd", 11),
              u"app.documents.item('a\\'b.indd').stories[11].lines.everyItem().contents");
    EXPECT_EQ(FileNameOfPath(u"/x/y/z.indd"), u"z.indd");
    EXPECT_EQ(FileNameOfPath(u"z.indd"), u"z.indd");
}

} // namespace
