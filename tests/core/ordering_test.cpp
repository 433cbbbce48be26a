#include "core/ordering.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "core/collation.h"
#include "core/word_list.h"
#include "tests/support/word_lists.h"
#include "util/utf.h"

namespace {

using testsupport::fill;
using testsupport::occurrence;
using testsupport::storiesOf;
using testsupport::wordsOf;

TEST(SortAndMerge, OrdersByTheLocaleCollation) {
    struct Case {
        const char* locale;
        std::vector<std::u16string> words;
        std::vector<std::u16string> sorted;
    } cases[] = {
        {"en_US", {u"zee!land", u"Äp!fel", u"ap!fel", u"b!ak"}, {u"ap!fel", u"äp!fel", u"b!ak", u"zee!land"}},
        {"sv", {u"zee!land", u"Äp!fel", u"ap!fel", u"b!ak"}, {u"ap!fel", u"b!ak", u"zee!land", u"äp!fel"}},
        // Accents count (secondary), "!" and "-" are different words.
        {"nl", {u"cré!me", u"cre!me", u"cre-me"}, {u"cre-me", u"cre!me", u"cré!me"}},
        // One word broken at different places stands together, ordered by where it is broken.
        {"en_US", {u"divi!sion", u"di!vine", u"di!vision", u"divi!ne", u"di-vision"},
         {u"di!vine", u"divi!ne", u"di-vision", u"di!vision", u"divi!sion"}},
        {"nl", {u"zee!land", u"ze!e", u"zeel!and", u"zee"}, {u"ze!e", u"zee", u"zee!land", u"zeel!and"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale);
        TMyStringList list;
        fill(list, c.words);
        int hyphenations = 0;
            ASSERT_TRUE(core::SortAndMerge(list, hyphenations, WordCollator(c.locale)));
        EXPECT_EQ(wordsOf(list), c.sorted);
    }
}

// Rows short and long (sorted in halves on two threads), in a shuffled order, against a stable
// sort by less(): words equal without their marks, equal words, and long words whose keys agree
// beyond their first bytes.
TEST(UnbrokenWordKeys, SortStableGivesTheOrderOfAStableSortByLess) {
    const std::u16string stems[] = {u"division", u"aaaaaaaaaaaaaaaaaab", u"aaaaaaaaaaaaaaaaaac", u"ze", u"zee", u"Ze"};
    for (const size_t count : {size_t{200}, size_t{40'000}}) {
        SCOPED_TRACE(count);
        std::mt19937 random(static_cast<unsigned>(count));
        std::vector<std::u16string> words;
        for (size_t i = 0; i < count; ++i) {
            std::u16string word = stems[random() % std::size(stems)] + std::u16string(1, u'a' + random() % 3);
            word.insert(1 + random() % (word.size() - 1), 1, random() % 4 ? u'!' : u'-');
            words.push_back(word);
        }
        const core::UnbrokenWordKeys keys(
            count, [&words](size_t i) { return std::u16string_view(words[i]); }, WordCollator("en_US"));
        std::vector<int> items(count);
        std::iota(items.begin(), items.end(), 0);
        std::shuffle(items.begin(), items.end(), random);
        std::vector<int> expected = items;
        std::stable_sort(expected.begin(), expected.end(),
                         [&keys](int a, int b) { return keys.less(static_cast<size_t>(a), static_cast<size_t>(b)); });
        keys.sortStable(items, [](int i) { return static_cast<size_t>(i); });
        EXPECT_EQ(items, expected);
    }
}

TEST(SortAndMerge, WordsEqualWithoutCaseButDifferentInTheirLettersStayApart) {
    // "straße" and "strasse" differ only at the tertiary level; the sort must bring each
    // word's entries together so that the merge finds them.
    TMyStringList list;
    fill(list, {u"stra!ße", u"stras!se", u"stra!ße", u"stras!se", u"Stra!ße"});
    int hyphenations = 0;
    core::SortAndMerge(list, hyphenations, WordCollator("de"));
    ASSERT_EQ(list.count(), 2);
    for (int i = 0; i < 2; ++i) {
        std::vector<int> stories = storiesOf(list, i);
        std::sort(stories.begin(), stories.end());
        EXPECT_EQ(stories, list.word(i) == u"stra!ße" ? std::vector<int>({0, 2, 4})
                                                      : std::vector<int>({1, 3}));
    }
}

TEST(SortAndMerge, EntriesWithoutOccurrencesPassThrough) {
    TMyStringList list;
    list.add(u"hyp!hen");
    list.add(u"Hyp!hen", occurrence(7));
    list.add(u"re!cord");
    list.add(u"re!cord");
    int hyphenations = 0;
    ASSERT_TRUE(core::SortAndMerge(list, hyphenations, WordCollator("en_US")));
    EXPECT_EQ(wordsOf(list), (std::vector<std::u16string>{u"hyp!hen", u"re!cord"}));
    EXPECT_EQ(storiesOf(list, 0), std::vector<int>{7});
    EXPECT_EQ(list.occurrences(1), nullptr);
}

TEST(SortAndMerge, CountsTheOccurrencesTheListHeld) {
    // A list merged before counts each occurrence, not each entry; an entry without any, or
    // with an empty word, still counts as the one line it was.
    TMyStringList list;
    auto three = occurrence(1);
    three->add(std::make_unique<hyphenrec>(hyphenrec{.story = 2, .page = {}}));
    three->add(std::make_unique<hyphenrec>(hyphenrec{.story = 3, .page = {}}));
    list.add(u"hyp!hen", std::move(three));
    list.add(u"Hyp!hen", occurrence(4));
    list.add(u"re!cord");
    list.add(u"", occurrence(5));
    int hyphenations = 0;
    ASSERT_TRUE(core::SortAndMerge(list, hyphenations, WordCollator("en_US")));
    EXPECT_EQ(hyphenations, 6);
    EXPECT_EQ(core::SplitCount(list), 5);
    ASSERT_TRUE(core::SortAndMerge(list, hyphenations, WordCollator("en_US")));
    EXPECT_EQ(hyphenations, 5);
}

TEST(SplitOccurrences, GivesOneEntryPerOccurrenceInListOrder) {
    TMyStringList list;
    list.add(u"a!a", occurrence(1));
    auto three = occurrence(2);
    three->add(std::make_unique<hyphenrec>(hyphenrec{.story = 3, .page = {}}));
    three->add(std::make_unique<hyphenrec>(hyphenrec{.story = 4, .page = {}}));
    list.add(u"b!b", std::move(three));
    auto two = occurrence(5);
    two->add(std::make_unique<hyphenrec>(hyphenrec{.story = 6, .page = {}}));
    list.add(u"c!c", std::move(two));
    list.add(u"d!d"); // none: stays one entry

    core::SplitOccurrences(list);

    EXPECT_EQ(wordsOf(list),
              (std::vector<std::u16string>{u"a!a", u"b!b", u"b!b", u"b!b", u"c!c", u"c!c", u"d!d"}));
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(storiesOf(list, i), std::vector<int>{i + 1});
    }
    EXPECT_EQ(list.occurrences(6), nullptr);
}

TEST(ComparePageLine, FillsPageNamesToSixAndComparesBytes) {
    struct Case {
        const char* pageA;
        int lineA;
        const char* pageB;
        int lineB;
        int expected;
    } cases[] = {
        {"9", 40, "10", 1, -1},  {"10", 1, "100", 1, -1},  {"12", 3, "12", 10, -1},
        {"iv", 1, "99", 50, 1},  {"iv", 1, "100", 1, -1},  {"7", 5, "7", 5, 0},
        {"1234567", 1, "999999", 1, -1}, {"000007", 1, "7", 2, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.pageA) + " vs " + c.pageB);
        TMyStringList list;
        list.add(u"a", occurrence(1, c.pageA, c.lineA));
        list.add(u"b", occurrence(2, c.pageB, c.lineB));
        EXPECT_EQ(core::ComparePageLine(list, 0, 1), c.expected);
        EXPECT_EQ(core::ComparePageLine(list, 1, 0), -c.expected);
    }
}

TEST(ComparePageLine, SortPutsPagesInReadingOrder) {
    TMyStringList list;
    const std::pair<const char*, int> pages[] = {{"100", 1}, {"iv", 2}, {"12", 10}, {"10", 4}, {"9", 8}, {"12", 3}};
    for (const auto& [page, line] : pages)
        list.add(utf8ToUtf16(std::string(page) + ":" + std::to_string(line)), occurrence(0, page, line));
    list.add(u"undo"); // no occurrence: page "" comes first

    core::SortByPageLine(list);

    EXPECT_EQ(wordsOf(list), (std::vector<std::u16string>{u"undo", u"9:8", u"10:4", u"12:3", u"12:10",
                                                         u"iv:2", u"100:1"}));
}

} // namespace

namespace {

// Names that pad alike, longer than the padding, empty, non-ASCII, and lines that are absent;
// with lines far apart, and with lines in a span narrow enough for the keys to be counted.
TEST(SortByPageLine, AgreesWithComparePageLineOnTrickyNames) {
    const std::pair<const char*, int> names[] = {
        {"7", 2},  {"07", 1},        {"000007", 2},   {"7", -1}, {"", 3},        {"", -1},  {"1234567", 1},
        {"ix", 4}, {"x\xc3\xa9", 1}, {"\xc3\xa9", 9}, {"7", 2},  {"0000007", 1}, {"-1", 5}, {"07", 1},
        {"appendix-iv", 2}, {"00000007", 1}, {"appendix-iv", 1},
    };
    const std::pair<const char*, int> farLines[] = {
        {"7", 70000}, {"7", 300}, {"07", 256}, {"7", 70000}, {"ix", -300}, {"08", INT32_MIN}, {"7", INT32_MAX},
        {"7", INT32_MIN}, {"", INT32_MAX}, {"ix", INT32_MIN},
    };
    for (const bool far : {true, false}) {
        SCOPED_TRACE(far ? "lines far apart" : "lines close together");
        std::vector<std::pair<const char*, int>> pages(std::begin(names), std::end(names));
        if (far)
            pages.insert(pages.end(), std::begin(farLines), std::end(farLines));
        TMyStringList list;
        for (size_t i = 0; i < pages.size(); ++i)
            list.add(utf8ToUtf16(std::to_string(i)), occurrence(0, pages[i].first, pages[i].second));
        // More pages than one byte counts, on lines in a narrow span.
        for (int i = 0; i < 600; ++i)
            list.add(utf8ToUtf16("n" + std::to_string(i)), occurrence(0, std::to_string(i * 7919 % 400), i % 5 + 3));
        list.add(u"bare"); // no occurrence
        TMyStringList copy;
        for (int i = 0; i < list.count(); ++i)
            copy.add(std::u16string(list.word(i)));
        std::vector<int> expected(list.count());
        for (int i = 0; i < list.count(); ++i)
            expected[i] = i;
        std::stable_sort(expected.begin(), expected.end(),
                         [&list](int a, int b) { return core::ComparePageLine(list, a, b) < 0; });

        core::SortByPageLine(list);

        std::vector<std::u16string> wanted;
        for (const int i : expected)
            wanted.push_back(copy.word(i));
        EXPECT_EQ(wordsOf(list), wanted);
    }
}

} // namespace

namespace {

// The check folds each story's entries into the earlier ones as it goes; SortAndMerge must then
// give exactly the list it gives for one entry per occurrence: the same words in the same order,
// each with the same occurrences in the same order, and the same count.
TEST(MergeAhead, FoldedThenMergedEqualsPlainMerge) {
    struct Case {
        const char* what;
        const char* locale;
        std::vector<std::u16string> words;
        std::vector<size_t> storyEnds; ///< where a fold runs, after this many entries
        std::vector<size_t> withoutOccurrences = {};
    } cases[] = {
        {"case variants interleaved", "en_US",
         {u"Hyp!hen", u"re!cord", u"hyp!hen", u"HYP!hen", u"Re!cord", u"hyp!hen", u"Hyp!hen"}, {2, 5, 7}},
        {"one fold over all", "en_US", {u"hyp!hen", u"Hyp!hen", u"hyp!hen", u"hyp-hen", u"Hyp-hen"}, {5}},
        {"a fold per entry", "en_US", {u"b!ak", u"B!ak", u"a!b", u"b!ak", u"A!b", u"B!ak"}, {1, 2, 3, 4, 5, 6}},
        // Composed and decomposed accents are equal under the collation, not as units.
        {"equal under the collation", "nl",
         {u"cr\u00e9!me", u"cre\u0301!me", u"Cr\u00e9!me", u"cre!me", u"CRE\u0301!me", u"cr\u00e9!me"}, {3, 6}},
        {"equal but for the tertiary level", "de",
         {u"stra!\u00dfe", u"stras!se", u"Stra!\u00dfe", u"stras!se", u"STRAS!se"}, {2, 4, 5}},
        {"entries without occurrences", "en_US",
         {u"hyp!hen", u"Hyp!hen", u"hyp!hen", u"re!cord", u"re!cord", u"Hyp!hen"}, {2, 4, 6}, {1, 3}},
        {"an empty word", "en_US", {u"hyp!hen", u"", u"Hyp!hen", u""}, {2, 4}},
        {"last story not folded", "en_US", {u"a!b", u"A!b", u"c!d", u"a!b"}, {2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const WordCollator collator(c.locale);
        const auto addEntry = [&c](TMyStringList& list, size_t i) {
            const bool without = std::find(c.withoutOccurrences.begin(), c.withoutOccurrences.end(), i) !=
                                 c.withoutOccurrences.end();
            list.add(c.words[i], without ? nullptr : occurrence(static_cast<int>(i)));
        };
        TMyStringList plain;
        for (size_t i = 0; i < c.words.size(); ++i)
            addEntry(plain, i);
        int plainCount = 0;
        ASSERT_TRUE(core::SortAndMerge(plain, plainCount, collator));

        // Absorbing hands an occurrence to its entry before it is appended, as a fold would.
        for (const bool absorbing : {false, true}) {
            SCOPED_TRACE(absorbing ? "absorbed and folded" : "folded");
            TMyStringList folded;
            core::MergeAhead ahead(collator);
            const auto append = [&](size_t i) {
                std::unique_ptr<hyphenrec> rec = occurrence(static_cast<int>(i))->empty(0);
                const bool without = std::find(c.withoutOccurrences.begin(), c.withoutOccurrences.end(), i) !=
                                     c.withoutOccurrences.end();
                if (!absorbing || without || !ahead.absorb(folded, c.words[i], rec))
                    addEntry(folded, i);
            };
            int from = 0;
            size_t next = 0;
            for (const size_t end : c.storyEnds) {
                for (; next < end; ++next)
                    append(next);
                from = ahead.fold(folded, from);
                ASSERT_EQ(from, folded.count());
            }
            for (; next < c.words.size(); ++next)
                append(next);
            EXPECT_LE(folded.count(), static_cast<int>(c.words.size()));

            int foldedCount = 0;
            ASSERT_TRUE(core::SortAndMerge(folded, foldedCount, collator));
            EXPECT_EQ(foldedCount, plainCount);
            ASSERT_EQ(wordsOf(folded), wordsOf(plain));
            for (int i = 0; i < plain.count(); ++i) {
                SCOPED_TRACE(i);
                ASSERT_EQ(folded.occurrences(i) == nullptr, plain.occurrences(i) == nullptr);
                if (plain.occurrences(i)) {
                    EXPECT_EQ(storiesOf(folded, i), storiesOf(plain, i));
                }
            }
        }
    }
}

} // namespace
