/*
 * Builds small word lists by hand, runs ReviewBreaks over them and compares the review bits left
 * on each occurrence. Place and Word describe the input, fillList turns them into list entries,
 * and flagsOf reads the bits back in occurrence order. Break patterns reach the review through a
 * BreakPatternShelf, so a test decides what the dictionaries answer by the opener it passes. The
 * last tests leave the list aside and call the flag names, the installed dictionaries and the
 * language lookups directly.
 */
#include "core/review.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/review_patterns.h"
#include "core/word_list.h"

namespace {

/// One occurrence at a place in a line sequence.
struct Place {
    int story = 1;
    int line = 1;
    int footnote = -1;
    int table = -1;
    int cell = -1;
    // Index into the list of languages handed to ReviewBreaks.
    uint8_t language = 0;
    // Review bits the record already carries before ReviewBreaks runs.
    uint8_t fromCheck = 0;
    int bookdoc = -1;
};

struct Word {
    std::u16string word;
    std::vector<Place> places;
};

// Appends, so entries already in the list keep their index; AWordWithoutOccurrencesIsNotCounted
// relies on this when it reads entry 1.
void fillList(TMyStringList& list, const std::vector<Word>& words) {
    for (const Word& w : words) {
        auto occurrences = std::make_unique<Treclist>();
        for (const Place& p : w.places) {
            auto rec = std::make_unique<hyphenrec>();
            rec->story = p.story;
            rec->line = p.line;
            rec->footnote = p.footnote;
            rec->table = p.table;
            rec->cell = p.cell;
            rec->bookdoc = p.bookdoc;
            rec->language = p.language;
            rec->review = p.fromCheck;
            occurrences->add(std::move(rec));
        }
        list.add(w.word, std::move(occurrences));
    }
}

// Call it only for an entry that has occurrences, since the list pointer is used directly.
std::vector<uint8_t> flagsOf(const TMyStringList& list, int index) {
    std::vector<uint8_t> flags;
    const Treclist* occurrences = list.occurrences(index);
    for (int k = 0; k < occurrences->count(); ++k)
        flags.push_back(occurrences->record(k)->review);
    return flags;
}

/// Patterns that allow a break only where the word's table says.
class TablePatterns final : public BreakPatterns {
public:
    // The word comes without its break mark, and before counts the letters in front of the break:
    // ham!burger asks with 3 and is allowed, hamb!urger asks with 4 and is refused. For other
    // words nullopt says that the patterns have no answer, which is not a refusal.
    std::optional<bool> allowsBreak(std::u16string_view word, size_t before) const override {
        if (word == u"hamburger")
            return before == 3;
        return std::nullopt;
    }
};

// The opener gives null for whatever language it is asked, which keeps kSuspect out of the exact
// flag comparisons.
BreakPatternShelf noDictionaries() {
    return BreakPatternShelf([](const std::string&) { return nullptr; });
}

TEST(ReviewBreaks, ShortPartsAndShortWords) {
    struct Case {
        std::u16string word;
        // In order: the fewest letters on either side of the break, the fewest in the whole word,
        // and the lines that make a ladder. {2, 4, 3} lets ab!cd through with its four letters;
        // {3, 5, 3} makes abc!de short because "de" has only two.
        review::Settings settings;
        bool isShort;
    } cases[] = {
        {u"ham!burger", {}, false},
        {u"a!bout", {}, true},          // one letter before
        {u"Abc!d", {}, true},           // one letter after
        {u"ab!cd", {}, true},           // four letters in all
        {u"ab!cde", {}, false},         // five
        {u"it’!s", {}, true},           // the apostrophe is no letter
        {u"ab!cd", {2, 4, 3}, false},   // the word limit is a setting
        {u"abc!de", {3, 5, 3}, true},   // so is the part limit
        {u"éé!ñño", {}, false},         // letters beyond ASCII count
        {u"hamburger", {}, false},      // no break mark: nothing to judge
    };
    for (const Case& c : cases) {
        // Only the trace label goes through this narrowing to char; the list gets the word
        // unchanged.
        SCOPED_TRACE(std::string(c.word.begin(), c.word.end()));
        TMyStringList list;
        // The inner {{}} is one Place with its defaults, not an empty list, so there is a flag at
        // index 0 to read.
        fillList(list, {{c.word, {{}}}});
        BreakPatternShelf shelf = noDictionaries();
        core::ReviewBreaks(list, c.settings, {""}, shelf);
        EXPECT_EQ((flagsOf(list, 0)[0] & review::kShort) != 0, c.isShort);
    }
}

TEST(ReviewBreaks, LaddersAreConsecutiveLinesOfOneSequence) {
    struct Case {
        const char* name;
        std::vector<Place> places; ///< one word each
        int ladderLines;
        std::vector<bool> ladder;
    } cases[] = {
        {"three lines", {{1, 4}, {1, 5}, {1, 6}}, 3, {true, true, true}},
        {"two lines", {{1, 4}, {1, 5}}, 3, {false, false}},
        {"a gap", {{1, 4}, {1, 5}, {1, 7}}, 3, {false, false, false}},
        {"two lines, limit 2", {{1, 4}, {1, 5}, {1, 9}}, 2, {true, true, false}},
        {"two stories", {{1, 4}, {1, 5}, {2, 6}}, 3, {false, false, false}},
        {"story and footnote", {{1, 1}, {1, 2}, {1, 3, 1}}, 3, {false, false, false}},
        {"one footnote", {{1, 1, 2}, {1, 2, 2}, {1, 3, 2}}, 3, {true, true, true}},
        {"two cells", {{1, 1, -1, 1, 1}, {1, 2, -1, 1, 1}, {1, 3, -1, 1, 2}}, 3, {false, false, false}},
        {"two documents", {{1, 4, -1, -1, -1, 0, 0, 0}, {1, 5, -1, -1, -1, 0, 0, 0}, {1, 6, -1, -1, -1, 0, 0, 1}},
         3, {false, false, false}},
        {"a book's first story and a document's", {{1, 1}, {1, 2, -1, -1, -1, 0, 0, 0}, {1, 3}}, 3,
         {false, false, false}},
        {"four in one cell", {{1, 1, -1, 1, 2}, {1, 2, -1, 1, 2}, {1, 3, -1, 1, 2}, {1, 4, -1, 1, 2}},
         3, {true, true, true, true}},
    };
    // Places are paired with these by index, so a case can hold at most four.
    const std::u16string words[] = {u"lad!der", u"rung!ing", u"climb!ing", u"stair!case"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TMyStringList list;
        std::vector<Word> entries;
        for (size_t i = 0; i < c.places.size(); ++i)
            entries.push_back({words[i], {c.places[i]}});
        fillList(list, entries);
        BreakPatternShelf shelf = noDictionaries();
        core::ReviewBreaks(list, {2, 5, c.ladderLines}, {""}, shelf);
        for (size_t i = 0; i < c.places.size(); ++i)
            EXPECT_EQ((flagsOf(list, static_cast<int>(i))[0] & review::kLadder) != 0, c.ladder[i]) << i;
    }
}

TEST(ReviewBreaks, LaddersWhateverTheOrderAndSpreadOfTheOccurrences) {
    struct Case {
        const char* name;
        std::vector<std::vector<Place>> places; ///< per word
        std::vector<std::vector<bool>> ladder;
    } cases[] = {
        {"in the check's order",
         {{{1, 4}, {2, 1}}, {{1, 5}, {2, 2}}, {{1, 6}, {2, 3}}},
         {{true, true}, {true, true}, {true, true}}},
        {"a word's occurrences out of story order",
         {{{2, 1}, {1, 4}}, {{1, 5}, {2, 2}}, {{2, 3}, {1, 6}}},
         {{true, true}, {true, true}, {true, true}}},
        {"lines far apart",
         {{{1, 4}, {1, 5000}}, {{1, 5}, {1, 5001}}, {{1, 6}, {1, 9000}}},
         {{true, false}, {true, false}, {true, false}}},
        {"two occurrences on one line",
         {{{1, 4}, {1, 5}, {2, 1}}, {{1, 5}, {2, 2}}, {{1, 6}, {2, 3}}},
         {{false, false, true}, {false, true}, {false, true}}},
        {"story lines, cells and a footnote",
         {{{1, 1}, {1, 1, -1, 2, 3}, {1, 1, 4}},
          {{1, 2}, {1, 2, -1, 2, 3}, {1, 2, 4}},
          {{1, 3}, {1, 3, -1, 2, 4}, {1, 3, 4}}},
         {{true, false, true}, {true, false, true}, {true, false, true}}},
    };
    const std::u16string words[] = {u"lad!der", u"rung!ing", u"climb!ing"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TMyStringList list;
        std::vector<Word> entries;
        for (size_t i = 0; i < c.places.size(); ++i)
            entries.push_back({words[i], c.places[i]});
        fillList(list, entries);
        BreakPatternShelf shelf = noDictionaries();
        const review::Result result = core::ReviewBreaks(list, {2, 5, 3}, {""}, shelf);
        for (size_t i = 0; i < c.places.size(); ++i) {
            std::vector<bool> ladder;
            for (const uint8_t flags : flagsOf(list, static_cast<int>(i)))
                ladder.push_back((flags & review::kLadder) != 0);
            EXPECT_EQ(ladder, c.ladder[i]) << i;
        }
        // Counts words, not occurrences: in each case every word has at least one occurrence in a
        // ladder, whatever its others are.
        EXPECT_EQ(result.flaggedWords, 3);
    }
}

// Words are compared without case and mark, by the letters before the break. Ham-burger and
// ham!burger both break after 3 and hamb!urger after 4, so all three entries vary, including the
// two that agree with each other. Entry 0 has two flagged occurrences but adds one to
// flaggedWords.
TEST(ReviewBreaks, VariesMarksEveryWordBrokenElsewhereToo) {
    TMyStringList list;
    fillList(list, {{u"ham!burger", {{1, 1}, {1, 20}}},
                    {u"hamb!urger", {{2, 1}}},
                    {u"Ham-burger", {{3, 1}}}, // same place as ham!burger, other mark
                    {u"cheese!burger", {{4, 1}}}});
    BreakPatternShelf shelf = noDictionaries();
    const review::Result result = core::ReviewBreaks(list, {}, {""}, shelf);
    EXPECT_EQ(flagsOf(list, 0), (std::vector<uint8_t>{review::kVaries, review::kVaries}));
    EXPECT_EQ(flagsOf(list, 1), std::vector<uint8_t>{review::kVaries});
    EXPECT_EQ(flagsOf(list, 2), std::vector<uint8_t>{review::kVaries});
    EXPECT_EQ(flagsOf(list, 3), std::vector<uint8_t>{0});
    EXPECT_EQ(result.flaggedWords, 3);
}

TEST(ReviewBreaks, AWordWithoutOccurrencesIsNotCounted) {
    TMyStringList list;
    list.add(u"a!bout");                        // a word of a plain list: short, but nowhere
    fillList(list, {{u"ham!burger", {{1, 1}}}}); // varies with the next, on its occurrence
    // Has no record to carry a flag and so adds nothing to flaggedWords, yet its break after four
    // letters still makes ham!burger vary.
    list.add(u"hamb!urger");
    BreakPatternShelf shelf = noDictionaries();
    const review::Result result = core::ReviewBreaks(list, {}, {""}, shelf);
    EXPECT_EQ(flagsOf(list, 1), std::vector<uint8_t>{review::kVaries});
    EXPECT_EQ(result.flaggedWords, 1);
}

TEST(ReviewBreaks, SuspectWherePatternsAllowNoBreakPerLanguage) {
    TMyStringList list;
    // Language 0 has patterns, language 1 none.
    fillList(list, {{u"ham!burger", {{1, 1}}}, {u"hamb!urger", {{2, 1, -1, -1, -1, 0}, {3, 1, -1, -1, -1, 1}}}});
    int opened = 0;
    BreakPatternShelf shelf([&opened](const std::string& language) -> std::unique_ptr<BreakPatterns> {
        ++opened;
        return language == "xx" ? std::make_unique<TablePatterns>() : nullptr;
    });
    // Language 0 is "xx" and 1 is "yy". The occurrence of hamb!urger in "yy" has no patterns to
    // ask, so it gets kVaries without kSuspect, and "yy" is reported.
    const review::Result result = core::ReviewBreaks(list, {}, {"xx", "yy"}, shelf);
    // Masked because this entry also carries kVaries.
    EXPECT_EQ(flagsOf(list, 0)[0] & review::kSuspect, 0);
    EXPECT_EQ(flagsOf(list, 1), (std::vector<uint8_t>{review::kSuspect | review::kVaries, review::kVaries}));
    EXPECT_EQ(result.withoutDictionary, std::vector<std::string>{"yy"});
    // Both words need "xx", but the shelf opens it a single time.
    EXPECT_EQ(opened, 2); // each language once
}

TEST(ReviewBreaks, KeepsTheCheckMarksAndRedoesTheOthers) {
    TMyStringList list;
    fillList(list, {{u"ham!burger", {{1, 1, -1, -1, -1, 0, review::kPageEnd}, {1, 30, -1, -1, -1, 0, review::kFrameEnd}}}});
    // Plants marks as an earlier review could have left them. The word has no variant in this list
    // and its parts have three and six letters, so neither mark applies and both must go.
    list.occurrences(0)->record(0)->review |= review::kVaries | review::kShort;
    BreakPatternShelf shelf = noDictionaries();
    const review::Result result = core::ReviewBreaks(list, {}, {""}, shelf);
    EXPECT_EQ(flagsOf(list, 0), (std::vector<uint8_t>{review::kPageEnd, review::kFrameEnd}));
    // The entry's flags are those of its occurrences combined: one has the page end, the other the
    // frame end.
    EXPECT_EQ(core::EntryFlags(list, 0), review::kPageEnd | review::kFrameEnd);
    // Marks that came with the record are enough to count the word as flagged.
    EXPECT_EQ(result.flaggedWords, 1);
}

TEST(ReviewFlagNames, InTheFixedOrder) {
    EXPECT_EQ(core::ReviewFlagNames(0), "");
    EXPECT_EQ(core::ReviewFlagNames(review::kVaries | review::kSuspect | review::kPageEnd), "suspect,page-end,varies");
    // All eight bits are set but six names come out; bits without a name add nothing.
    EXPECT_EQ(core::ReviewFlagNames(0xFF), "suspect,short,ladder,page-end,frame-end,varies");
}

TEST(BreakPatterns, TheInstalledDictionariesAnswer) {
    if (!core::BreakPatternsAvailable())
        GTEST_SKIP() << "built without libhyphen";
    // Worked out with the dictionaries: hyphenation = hy-phen-ation, hamburger = ham-burger,
    // woordafbreking = woord-af-bre-king; en_US keeps 2 letters left and 3 right.
    struct Case {
        const char* language;
        std::u16string word;
        size_t before;
        bool allowed;
    } cases[] = {
        {"en_US", u"hamburger", 3, true},    {"en_US", u"hamburger", 4, false},
        {"en_US", u"hyphenation", 2, true},  {"en_US", u"hyphenation", 3, false},
        {"en_US", u"hyphenation", 6, true},  {"en_US", u"abolition", 1, false},
        {"en_US", u"recognize", 7, false},   // "ze" is shorter than the right minimum
        {"nl_NL", u"woordafbreking", 5, true}, {"nl_NL", u"woordafbreking", 3, false},
        {"nl", u"woordafbreking", 7, true},  // the language alone finds the dictionary
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.language) + " " + std::string(c.word.begin(), c.word.end()));
        const auto patterns = core::OpenBreakPatterns(c.language);
        // Having libhyphen is not enough: without the en_US and Dutch dictionaries the test fails
        // here instead of being skipped. It must stop at this point, as the pointer is used next.
        ASSERT_NE(patterns, nullptr);
        // An empty optional equals neither true nor false, so a missing answer also fails the
        // cases that expect a refusal.
        EXPECT_EQ(patterns->allowsBreak(c.word, c.before), c.allowed);
    }
    EXPECT_EQ(core::OpenBreakPatterns("xx_YY"), nullptr);
    // A name with a path in it is refused, although en_US itself opens above.
    EXPECT_EQ(core::OpenBreakPatterns("../en_US"), nullptr);
    // A letter outside Dutch's 8-bit set cannot be asked.
    EXPECT_EQ(core::OpenBreakPatterns("nl_NL")->allowsBreak(u"woordŁafbreking", 5), std::nullopt);
}

TEST(BreakPatterns, LanguageNamesAndLocales) {
    EXPECT_EQ(core::DictionaryOfLanguageName(u"English: USA"), "en_US");
    // The variant after the colon does not matter here: plain "Dutch" leads to the same
    // dictionary.
    EXPECT_EQ(core::DictionaryOfLanguageName(u"Dutch: 2005 Reform"), "nl_NL");
    EXPECT_EQ(core::DictionaryOfLanguageName(u"Dutch"), "nl_NL");
    EXPECT_EQ(core::DictionaryOfLanguageName(u"[No Language]"), "");
    EXPECT_EQ(core::DictionaryOfLanguageName(u"Klingon"), "");
    // Codeset and modifier are dropped, which leaves nl_NL. "C.UTF-8" names no language and
    // "../../etc" is no locale, so both give an empty name.
    EXPECT_EQ(core::DictionaryOfLocale("nl_NL.UTF-8@euro"), "nl_NL");
    EXPECT_EQ(core::DictionaryOfLocale("en_US"), "en_US");
    EXPECT_EQ(core::DictionaryOfLocale("C.UTF-8"), "");
    EXPECT_EQ(core::DictionaryOfLocale("../../etc"), "");
}

} // namespace
