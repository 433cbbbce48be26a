/*
 * Checks how words broken across line ends are found and recorded. AnalyseLine is called once per
 * line, in order: a line that ends in a word part leaves that part pending in the LineContext, and
 * the next call joins it to the start of its own line and adds the word with an occurrence record
 * to the list. The joined word holds "!" at a plain break and "-" at a discretionary hyphen.
 * Because the context carries the pending part and the footnote reference lines from call to call,
 * a test that needs a clean start makes a new one. The last tests cover the trimming functions and
 * character sets by themselves.
 */
#include "core/line_analysis.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/ansi_codepage.h"
#include "core/list_error.h"
#include "util/utf.h"
#include "core/word_list.h"

namespace {

using Lines = std::vector<std::u16string>;

// The words are not sorted here, so the expectations also fix the order in which they were added:
// "ham!burger" stands before "cheese!burger".
std::vector<std::string> wordsOf(const TMyStringList& list) {
    std::vector<std::string> words;
    for (int i = 0; i < list.count(); ++i)
        words.push_back(utf16ToUtf8(list.word(i)));
    return words;
}

// Analyses every line of a sequence in order, the last one with the final flag when asked.
void analyseAll(const Lines& lines, LineContext& context, TMyStringList& list, bool lastIsFinal = false) {
    // The order matters, since each call may complete what the one before left pending. Without
    // lastIsFinal, a word part at the end of the last line stays pending in the context.
    for (size_t i = 0; i < lines.size(); ++i)
        core::AnalyseLine(lines, static_cast<int>(i), lastIsFinal && i + 1 == lines.size(), context, list);
}

// Returns a reference to the record reached through the list, not a copy, so the list must outlive
// its use. The checks are EXPECT because gtest's ASSERT macros need a function that returns void.
const hyphenrec& onlyRecord(const TMyStringList& list) {
    EXPECT_EQ(list.count(), 1);
    EXPECT_EQ(list.occurrences(0)->count(), 1);
    return *list.occurrences(0)->record(0);
}

// For "on the ham" and "burger stand", the first call leaves "ham" pending and the second takes
// "burger", giving "ham!burger". The code page serves only to classify characters: the recorded
// word keeps its UTF-16 text, so Greek letters that 1252 lacks come out unchanged. A pending part
// lasts for one line only; a line that cleaning empties, such as one holding just U+FFFC, uses it
// up, and the "burger" after it joins nothing.
TEST(AnalyseLine, RecordsTheWordsBrokenAcrossLineEnds) {
    struct Case {
        const char* what;
        Lines lines;
        std::vector<std::string> expected;
        // Rows that leave out the last two members get these defaults: no discretionary hyphens
        // and code page 1252.
        bool discretionary = false;
        int codePage = 1252;
    } cases[] = {
        {"plain break", {u"on the ham", u"burger stand"}, {"ham!burger"}},
        {"brackets and full stop dropped", {u"(Ham", u"burger)."}, {"Ham!burger"}},
        {"first part after the last hyphen", {u"the Austro-Hun", u"garian army"}, {"Hun!garian"}},
        {"possessive dropped", {u"Pe", u"ter\u2019s book"}, {"Pe!ter"}},
        {"only a final possessive that is the first one",
         {u"Pe", u"ter\u2019s\u2019s"},
         {"Pe!ter\u2019s\u2019s"}},
        {"one-letter second part", {u"Abc", u"d."}, {"Abc!d"}},
        {"second part ends at a hyphen", {u"ham", u"burger-stand"}, {"ham!burger"}},
        {"quotes around the word", {u"said \u201Cham", u"burger\u201D, and"}, {"ham!burger"}},
        {"first part after a slash", {u"either/orx", u"y z"}, {"orx!y"}},
        {"first part after a tab", {u"a\tham", u"burger"}, {"ham!burger"}},
        {"control characters trimmed", {u"ham", u"\u0007burger"}, {"ham!burger"}},
        {"discretionary hyphen with the option", {u"some ham\u00AD", u"burger"}, {"ham-burger"}, true},
        {"discretionary hyphen without the option", {u"some ham\u00AD", u"burger"}, {}},
        {"comma", {u"ham,", u"burger"}, {}},
        {"digit", {u"or 2010", u"burger"}, {}},
        {"full stop", {u"or word.", u"burger"}, {}},
        {"closing quote", {u"he said \u2018ham\u2019", u"burger"}, {}},
        {"ellipsis", {u"ham\u2026", u"burger"}, {}},
        {"best-fit hyphen U+2010", {u"ham\u2010", u"burger"}, {}},
        {"a sequence of one line", {u"ham"}, {}},
        {"continuation begins with a space", {u"ham", u" burger"}, {}},
        {"second part cleaned away: digit", {u"ham", u"3. x"}, {}},
        {"second part cleaned away: em dash", {u"ham", u"\u2014"}, {}},
        {"line of only an anchored object", {u"ham", u"\uFFFC", u"burger"}, {}},
        {"letter before a footnote marker", {u"ham\u0004", u"burger"}, {"ham!burger"}},
        {"no-break space splits the last word", {u"ham\u00A0burg", u"er stand"}, {"burg!er"}},
        {"en space at the end is a space", {u"ham\u2002", u"burger"}, {}},
        {"maqaf is a hyphen", {u"abc\u05BEdef", u"gh"}, {"def!gh"}},
        {"byte order mark removed", {u"ham\uFEFF", u"\uFEFFburger"}, {"ham!burger"}},
        {"each line starts at most one break",
         {u"a ham", u"burger b cheese", u"burger c"},
         {"ham!burger", "cheese!burger"}},
        {"unmappable Greek letter under 1252",
         {u"\u03C4\u03BF \u03C3\u03C0\u03AF", u"\u03C4\u03B9 x"},
         {"\u03C3\u03C0\u03AF!\u03C4\u03B9"}},
        {"Greek letter under 1253",
         {u"\u03C4\u03BF \u03C3\u03C0\u03AF", u"\u03C4\u03B9 x"},
         {"\u03C3\u03C0\u03AF!\u03C4\u03B9"},
         false,
         1253},
        {"Greek question mark under 1253", {u"\u03C4\u03B9\u037E", u"x"}, {}, false, 1253},
        {"Cyrillic under 1251",
         {u"\u0434\u043E\u043C", u"\u0430\u0448\u043D\u0438\u0439."},
         {"\u0434\u043E\u043C!\u0430\u0448\u043D\u0438\u0439"},
         false,
         1251},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        {
            // A new context for each row keeps a part left pending by one row from joining the
            // first line of the next.
            LineContext context(c.codePage);
            context.discretionary = c.discretionary;
            TMyStringList list;
            analyseAll(c.lines, context, list);
            EXPECT_EQ(wordsOf(list), c.expected);
        }
        {
            // The same through the overload that takes views of the lines.
            const std::vector<std::u16string_view> views(c.lines.begin(), c.lines.end());
            // The context and list start afresh here too, or the words of the first pass would be
            // counted again.
            LineContext context(c.codePage);
            context.discretionary = c.discretionary;
            TMyStringList list;
            for (size_t i = 0; i < views.size(); ++i)
                core::AnalyseLine(views, static_cast<int>(i), false, context, list);
            EXPECT_EQ(wordsOf(list), c.expected);
        }
    }
}

TEST(AnalyseLine, CleansACharacterWhereverItStandsInTheLine) {
    // Lines of several lengths, Latin and Greek, with one no-break space at each position.
    for (const char16_t letter : {u'a', u'\u03B1'}) {
        // Short lines, whole and partial blocks of the vector scan.
        for (const size_t length : {5, 8, 15, 16, 17, 23, 32, 33, 47}) {
            // Moving the space through each position puts it at the start, middle and end of a
            // block in turn, so a scan that misses one offset fails with that offset in the trace.
            for (size_t at = 0; at < length; ++at) {
                SCOPED_TRACE(std::to_string(length) + " characters, no-break space at " + std::to_string(at));
                std::u16string line(length, letter);
                line[at] = 0x00A0;
                LineContext context;
                TMyStringList list;
                analyseAll({line, u"b"}, context, list);
                // The no-break space is cleaned to a space, so only the letters after it form the
                // last word. With length 5 and the space at 2, "aa" is left and the word is
                // "aa!b"; with the space at 4 the line ends in a space and starts no break.
                const std::vector<std::string> expected =
                    at + 1 == length ? std::vector<std::string>{}
                                     : std::vector<std::string>{utf16ToUtf8(line.substr(at + 1)) + "!b"};
                EXPECT_EQ(wordsOf(list), expected);
            }
        }
    }
}

TEST(AnalyseLine, FillsTheOccurrenceFromTheContext) {
    const Lines lines = {u"a line.", u"with ham", u"burger at index two"};
    struct Case {
        const char* what;
        // The value -1 stands for no table and no cell, as in a plain story line.
        int table, cell;
        hyphenrec expected;
    } cases[] = {
        {"story line", -1, -1, {3, 2, -1, -1, -1, -1, "", -1, 2, -1}},
        {"table cell", 4, 5, {3, 2, -1, -1, 4, 5, "", -1, 2, -1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LineContext context;
        context.story = 3;
        context.document = 2;
        context.table = c.table;
        context.cell = c.cell;
        TMyStringList list;
        analyseAll(lines, context, list, true);
        EXPECT_EQ(wordsOf(list), std::vector<std::string>{"ham!burger"});
        // By position, the second value is the index of the line that completes the word, not of
        // the one where it starts, and the ninth is the document. Both are 2 here.
        EXPECT_EQ(onlyRecord(list), c.expected);
    }
}

TEST(AnalyseLine, RecordsFootnoteMarkersAndGivesAFootnoteBreakItsReferenceLine) {
    LineContext context;
    context.story = 1;
    TMyStringList list;
    // Markers on lines 0, 2 (twice) and 3; line 3 is empty once cleaned.
    analyseAll({u"text\u0004 more.", u"plain text.", u"two\u0004 and\u0004 markers.", u"\uFFFC\u0004"},
               context, list);
    EXPECT_EQ(context.FootnoteRefLines, (std::vector<int32_t>{0, 2, 2, 3}));

    // Footnote 3 is referenced on story line 2. A footnote is not a cell, even inside one.
    context.footnote = 3;
    context.table = 1;
    context.cell = 1;
    analyseAll({u"the foot ham", u"burger\u0004 ends"}, context, list, true);
    EXPECT_EQ(wordsOf(list), std::vector<std::string>{"ham!burger"});
    EXPECT_EQ(onlyRecord(list), (hyphenrec{1, 1, 3, -1, -1, -1, "", 2, -1, -1}));
    // The marker inside the footnote text adds its own line, 1, since a final line is still
    // cleaned when a break is pending.
    EXPECT_EQ(context.FootnoteRefLines, (std::vector<int32_t>{0, 2, 2, 3, 1}));
}

TEST(AnalyseLine, FootnoteWithoutAReferenceRaisesTheListErrorAndAddsNothing) {
    // With five reference lines, footnote 6 asks for index 5, one past the end, and footnote 0
    // asks for index -1.
    for (int footnote : {6, 0}) {
        SCOPED_TRACE(footnote);
        LineContext context;
        context.FootnoteRefLines = {0, 4, 4, 7, 9};
        context.footnote = footnote;
        TMyStringList list;
        const Lines lines = {u"ham", u"burger"};
        // This call stands outside the try because it only leaves "ham" pending; the reference
        // line is looked up when the word is completed.
        core::AnalyseLine(lines, 0, false, context, list);
        try {
            core::AnalyseLine(lines, 1, true, context, list);
            FAIL() << "no error";
        } catch (const ListError& e) {
            EXPECT_EQ(std::string(e.what()),
                      "List index out of bounds (" + std::to_string(footnote - 1) + ")");
        }
        EXPECT_EQ(list.count(), 0);
        // The pending break is cleared even though the call threw, so a caller that goes on after
        // the error does not join "ham" to a later line.
        EXPECT_FALSE(context.PendingBreak);
    }
}

TEST(AnalyseLine, AFinalLineOnlyCompletesAPendingBreak) {
    LineContext context;
    TMyStringList list;
    // Nothing pending: the final line is not even cleaned, so its marker is not recorded.
    core::AnalyseLine(Lines{u"ham\u0004"}, 0, true, context, list);
    EXPECT_TRUE(context.FootnoteRefLines.empty());
    EXPECT_FALSE(context.PendingBreak);

    // "cheese" ends the final line but must not become pending, since no line follows to complete
    // it.
    analyseAll({u"ham", u"burger ends with cheese"}, context, list, true);
    EXPECT_EQ(wordsOf(list), std::vector<std::string>{"ham!burger"});
    EXPECT_FALSE(context.PendingBreak);
    EXPECT_TRUE(context.PendingPart.empty());
}

TEST(AnalyseLine, ABreakPendingAfterTheStoryIsCompletedByTheNextSequence) {
    LineContext context;
    context.story = 2;
    TMyStringList list;
    analyseAll({u"the story.", u"ends in ham"}, context, list);
    EXPECT_TRUE(context.PendingBreak);
    // The pending part is already cut down to the last word, not the whole line.
    EXPECT_EQ(context.PendingPart, u"ham");
    context.table = 1;
    context.cell = 3;
    analyseAll({u"burger in a cell.", u"last"}, context, list, true);
    EXPECT_EQ(wordsOf(list), std::vector<std::string>{"ham!burger"});
    // The record takes table and cell from the context as it is when the word is completed, not
    // when it was started. The line is 0 because the index counts within the cell's own lines.
    EXPECT_EQ(onlyRecord(list), (hyphenrec{2, 0, -1, -1, 1, 3, "", -1, -1, -1}));
}

// Whether a break is discretionary must be settled anew for each line. If the soft hyphen of the
// first line were remembered, the later break would be recorded as "cheese-burger".
TEST(AnalyseLine, ADiscretionaryHyphenThatEndsNoBreakDoesNotMarkTheNextBreak) {
    LineContext context;
    context.discretionary = true;
    TMyStringList list;
    // The first line keeps a hyphen once its soft hyphen is gone, so it ends no break.
    analyseAll({u"the ham-\u00AD", u"and a cheese", u"burger."}, context, list);
    EXPECT_EQ(wordsOf(list), std::vector<std::string>{"cheese!burger"});
}

TEST(AnalyseLine, IndexOutsideTheLinesRaisesTheListError) {
    LineContext context;
    TMyStringList list;
    const Lines lines = {u"ham", u"burger"};
    // These are the nearest indexes outside two lines, one on each side; the message must carry
    // the index as it was passed.
    for (int index : {2, -1}) {
        SCOPED_TRACE(index);
        try {
            core::AnalyseLine(lines, index, false, context, list);
            FAIL() << "no error";
        } catch (const ListError& e) {
            EXPECT_EQ(std::string(e.what()), "List index out of bounds (" + std::to_string(index) + ")");
        }
    }
}

TEST(CleanWord, RemovesLeadingAndTrailingPunctuation) {
    const AnsiTable& ansi = core::ansiTableFor(1252);
    struct Case {
        std::u16string text;
        std::u16string start;
        std::u16string end;
    } cases[] = {
        {u"", u"", u""},
        {u"(\u201Cham", u"ham", u"(\u201Cham"},
        {u"ham).", u"ham).", u"ham"},
        {u"--x", u"x", u""},
        {u"ab.\u2019s", u"ab.\u2019s", u"ab."},
        {u"ter\u2019s\u2019", u"ter\u2019s\u2019", u"ter"},
        {u"\u2014\u2014", u"", u""},
        {u"\u0007bell", u"bell", u"\u0007bell"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(utf16ToUtf8(c.text));
        EXPECT_EQ(core::CleanWordStart(c.text, ansi), c.start);
        EXPECT_EQ(core::CleanWordEnd(c.text, ansi), c.end);
    }
}

TEST(CharacterSets, HoldExactlyTheListedValues) {
    // The two counts catch a value added or dropped outside the samples below.
    EXPECT_EQ(core::WordEndChars.size(), 49);
    EXPECT_EQ(core::WordStartChars.size(), 33);
    struct Case {
        int value;
        bool end;
        bool start;
    } cases[] = {
        {7, false, true},   {10, true, false},  {32, true, false},  {34, false, true},   {45, true, true},
        {48, true, false},  {57, true, false},  {96, false, true},  {120, false, false}, {145, true, true},
        {146, true, false}, {173, true, false}, {176, true, false}, {191, true, true},   {255, false, false},
    };
    // The row for 120 ties the sets to CharToAnsi: that value stands for characters without a
    // mapping, and it must be in neither set for them to count as letters. The digits 48 and 57
    // are in the end set, which is why a line ending in "2010" starts no break.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(core::WordEndChars.contains(static_cast<uint8_t>(c.value)), c.end);
        EXPECT_EQ(core::WordStartChars.contains(static_cast<uint8_t>(c.value)), c.start);
    }
}

} // namespace
