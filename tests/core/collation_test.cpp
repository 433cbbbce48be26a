#include "core/collation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/word_list.h"
#include "tests/core/scoped_env.h"
#include "tests/support/word_lists.h"
#include "util/utf.h"

namespace {

using testsupport::fill;
using testsupport::wordsOf;

std::string traceOf(std::u16string_view a, std::u16string_view b) {
    return utf16ToUtf8(a) + " | " + utf16ToUtf8(b);
}

std::vector<uint8_t> keyOf(const WordCollator& collator, std::u16string_view word) {
    std::vector<uint8_t> key;
    collator.appendSortKey(word, key);
    return key;
}

int keyCompare(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    return std::strcmp(reinterpret_cast<const char*>(a.data()), reinterpret_cast<const char*>(b.data()));
}

int sign(int value) {
    return (value > 0) - (value < 0);
}

// The order both platforms must give the words of the lists: digits before letters, "-" before
// "!" before letters, accented letters after their base letter, lowercase before uppercase,
// the typewriter and the typographic apostrophe. Each word is greater than the one before,
// except where `sameButCase` marks a word that differs from it in case alone.
struct Ordered {
    const char16_t* word;
    bool sameButCase = false;
};
const Ordered kSharedOrder[] = {
    {u"0!1"},           {u"1!0"},       {u"10!0"},       {u"2!0"},        {u"9!9"},     {u"a-bc"},
    {u"a!b"},           {u"A!b", true}, {u"á!b"},        {u"Á!b", true},  {u"à!b"},     {u"â!b"},
    {u"ä!b"},           {u"Ä!b", true}, {u"a!bc"},       {u"a1!b"},       {u"a10!b"},   {u"a9!b"},
    {u"ab-c"},          {u"ab!c"},      {u"Ab!c", true}, {u"AB!c", true}, {u"abc"},     {u"b!a"},
    {u"c!a"},           {u"ç!a"},       {u"Ç!a", true},  {u"co-op!s"},    {u"coop!s"},  {u"d!a"},
    {u"do!nt"},         {u"don't!s"},   {u"don’t!s"},    {u"dont!s"},     {u"e!clair"}, {u"é!clair"},
    {u"É!clair", true}, {u"è!clair"},   {u"ê!clair"},    {u"ë!clair"},    {u"i!j"},     {u"ï!j"},
    {u"n!a"},           {u"ñ!a"},       {u"o!e"},        {u"ó!e"},        {u"ö!e"},     {u"Ö!e", true},
    {u"ø!e"},           {u"s!a"},       {u"š!a"},        {u"t!a"},        {u"u!a"},     {u"ú!a"},
    {u"ü!a"},           {u"x!y"},       {u"X!Y", true},  {u"y!a"},        {u"ÿ!a"},     {u"y!x"},
    {u"z!a"},
};

TEST(Collation, OrdersTheWordsOfTheListsAlikeOnEveryPlatform) {
    for (const char* locale : {"en_US", "nl_NL", "de_DE"}) {
        SCOPED_TRACE(locale);
        const WordCollator collator(locale);
        std::vector<std::u16string> expected;
        for (const Ordered& o : kSharedOrder)
            expected.push_back(o.word);
        for (size_t i = 1; i < expected.size(); ++i) {
            const std::u16string& before = expected[i - 1];
            const std::u16string& word = expected[i];
            SCOPED_TRACE(traceOf(before, word));
            const bool sameButCase = kSharedOrder[i].sameButCase;
            EXPECT_EQ(collator.compare(before, word), sameButCase ? 0 : -1);
            EXPECT_EQ(collator.compare(word, before), sameButCase ? 0 : 1);
            EXPECT_FALSE(collator.equal(before, word));
            // The sort goes by the keys: they order as compare() does, ties by case.
            EXPECT_EQ(sign(keyCompare(keyOf(collator, before), keyOf(collator, word))), -1);
        }
        TMyStringList list;
        fill(list, std::vector<std::u16string>(expected.rbegin(), expected.rend()));
        list.sort(collator);
        EXPECT_EQ(wordsOf(list), expected);
    }
}

// Where the platforms differ, each as its collation has it: ICU's on Linux, wine's tables on
// Windows. Real Windows may differ from wine in letters outside the lists above; these cases
// hold what was found here (docs/windows.md lists them).
TEST(Collation, WherePlatformsDifferEachFollowsItsOwn) {
    struct Case {
        const char16_t* a;
        const char16_t* b;
        int compare; // sign of compare(a, b)
        bool equal;
    } cases[] = {
#ifdef _WIN32
        {u"co'op!s", u"co-op!s", -1, false}, {u"l'é!té", u"l!a", -1, false}, {u"l’é!té", u"ł!a", 1, false},
        {u"ä!b", u"å!b", -1, false},         {u"ı!j", u"ï!j", -1, false},    {u"þ!a", u"u!a", -1, false},
        {u"ż!a", u"ž!a", -1, false},         {u"ß!a", u"ss!a", 0, true},     {u"œ!e", u"oe!e", 0, true},
        {u"ĳ!s", u"ij!s", 0, true},
#else
        {u"co'op!s", u"co-op!s", 1, false}, {u"l'é!té", u"l!a", 1, false}, {u"l’é!té", u"ł!a", 1, false},
        {u"ä!b", u"å!b", 1, false},         {u"ı!j", u"ï!j", 1, false},    {u"þ!a", u"u!a", 1, false},
        {u"ż!a", u"ž!a", 1, false},         {u"ß!a", u"ss!a", 1, false},   {u"œ!e", u"oe!e", 1, false},
        {u"ĳ!s", u"ij!s", 0, false},
#endif
    };
    const WordCollator collator("en_US");
    for (const Case& c : cases) {
        SCOPED_TRACE(traceOf(c.a, c.b));
        EXPECT_EQ(sign(collator.compare(c.a, c.b)), c.compare);
        EXPECT_EQ(collator.equal(c.a, c.b), c.equal);
        // Equal words have equal keys, so that the merge finds them side by side.
        EXPECT_EQ(keyOf(collator, c.a) == keyOf(collator, c.b), c.equal);
    }
}

TEST(Collation, TheLocaleNameInEitherForm) {
    // Swedish puts ä after z, whether named the POSIX or the BCP 47 way.
    for (const char* locale : {"sv_SE", "sv-SE", "sv_SE.UTF-8"}) {
        SCOPED_TRACE(locale);
        const WordCollator collator(locale);
        EXPECT_EQ(collator.localeName(), locale);
        EXPECT_GT(collator.compare(u"ä!b", u"z!a"), 0);
    }
    // A locale without a collation of its own falls back to the root one.
    const WordCollator unknown("xx_YY");
    EXPECT_LT(unknown.compare(u"ä!b", u"z!a"), 0);
    EXPECT_EQ(unknown.compare(u"Hyp!hen", u"hyp!hen"), 0);
}

TEST(Collation, KeysLongerThanTheFirstGuessAreWhole) {
    // The ligature "ﬃ" sorts as "ffi": its key is many times the word's length.
    const WordCollator collator("en_US");
    const std::u16string phrase(40, u'\uFB03');
    const std::u16string a = phrase + u"!a";
    const std::u16string b = phrase + u"!b";
    ASSERT_LT(collator.compare(a, b), 0);
    EXPECT_LT(keyCompare(keyOf(collator, a), keyOf(collator, b)), 0);
    EXPECT_GT(keyOf(collator, a).size(), a.size() * 4 + 16) << "longer than the room first tried";
}

TEST(Collation, KeysMadeInTwoHalvesAreTheKeysMadeInOneAndRankTheWords) {
    // Enough words for the second half to be made beside: the ordered words behind many
    // numbers, last first, and every word twice.
    std::vector<std::u16string> words;
    for (int number = 999; number >= 0; --number)
        for (auto it = std::rbegin(kSharedOrder); it != std::rend(kSharedOrder); ++it)
            words.push_back(utf8ToUtf16(std::to_string(1000 + number)) + it->word);
    const size_t distinct = words.size();
    for (size_t i = 0; i < distinct; ++i)
        words.push_back(words[i]);
    const WordCollator collator("en_US");
    const WordCollator beside("en_US");
    const core::WordAt wordAt = [&](size_t i, std::u16string& word) { word = words[i]; };
    const core::SortKeys alone = core::MakeSortKeys(words.size(), wordAt, collator);
    const core::SortKeys split = core::MakeSortKeys(words.size(), wordAt, collator, &beside);
    ASSERT_EQ(split.count(), words.size());
    EXPECT_EQ(split.start, alone.start);
    EXPECT_EQ(split.arena, alone.arena);

    const std::vector<uint32_t> ranks = core::RanksOfKeys(split);
    for (size_t i = 0; i < distinct; ++i) {
        EXPECT_EQ(ranks[i], distinct - 1 - i) << utf16ToUtf8(words[i]);
        EXPECT_EQ(ranks[distinct + i], ranks[i]) << "the same word, the same rank";
    }
}

TEST(Collation, EmptyWordsSortFirst) {
    const WordCollator collator("en_US");
    EXPECT_LT(collator.compare(u"", u"a"), 0);
    EXPECT_TRUE(collator.equal(u"", u""));
    EXPECT_LT(keyCompare(keyOf(collator, u""), keyOf(collator, u"0")), 0);
}

#ifndef _WIN32
TEST(Collation, LocaleFromTheEnvironmentInPosixOrder) {
    struct Case {
        const char* lcAll;
        const char* lcCollate;
        const char* lang;
        const char* expected;
    } cases[] = {
        {"sv_SE.UTF-8", "de_DE.UTF-8", "nl_NL.UTF-8", "sv_SE"},
        {"", "de_DE.UTF-8@euro", "nl_NL.UTF-8", "de_DE"},
        {"", "", "nl_NL.UTF-8", "nl_NL"},
        {"", "", "C.UTF-8", ""},
        {"POSIX", "", "nl_NL", ""},
        {"", "", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.lcAll) + "|" + c.lcCollate + "|" + c.lang);
        testsupport::ScopedEnv all("LC_ALL", c.lcAll);
        testsupport::ScopedEnv collate("LC_COLLATE", c.lcCollate);
        testsupport::ScopedEnv lang("LANG", c.lang);
        EXPECT_EQ(core::CollationLocaleFromEnvironment(), c.expected);
    }
}
#endif

TEST(Collation, CaseIgnoredForOrderObservedForEquality) {
    const WordCollator collator("en_US");
    EXPECT_EQ(collator.compare(u"Hyp!hen", u"hyp!hen"), 0);
    EXPECT_FALSE(collator.equal(u"Hyp!hen", u"hyp!hen"));
    EXPECT_GT(collator.compare(u"hyp!hen", u"hyp-hen"), 0) << "the break markers are different words";
    EXPECT_LT(collator.compare(u"cre!me", u"cré!me"), 0);
    EXPECT_TRUE(collator.equal(u"cre\u0301!me", u"cr\u00E9!me")) << "canonically equal forms";
}

TEST(Collation, LowercasesEachUnit) {
    EXPECT_EQ(core::LowercaseWord(u"ÄPFEL!Straße-ΣΟΦΊΑ"), u"äpfel!straße-σοφία");
    // A surrogate pair is left as it is, unit by unit.
    EXPECT_EQ(core::LowercaseWord(u"\U00010400A"), u"\U00010400a");
}

#ifdef _WIN32
TEST(Collation, LocaleIsTheUsersDefault) {
    // Wine takes the user's locale from LANG as the process starts: en_US.UTF-8 in the tests.
    testsupport::ScopedEnv lang("LC_ALL", "sv_SE.UTF-8");
    EXPECT_EQ(core::CollationLocaleFromEnvironment(), "en-US");
    EXPECT_EQ(WordCollator().localeName(), "en-US");
}
#endif

TEST(Collation, LowercasesLikeTheSimpleCaseMapping) {
    struct Case {
        const char16_t* word;
        const char16_t* lower;
    } cases[] = {
        {u"ÉCLAIR-ÇA!ÖL", u"éclair-ça!öl"},
        {u"\u0130\u1E9E\u01C5\u03A3", u"i\u00DF\u01C6\u03C3"}, // dotted I, capital sharp s, Dž, sigma
        {u"\u0178\u0100\u0141\u0152", u"\u00FF\u0101\u0142\u0153"},
        {u"\u0410\u0401\u0556", u"\u0430\u0451\u0586"}, // Cyrillic, Armenian
        {u"\uFF21\u2160", u"\uFF41\u2170"},             // fullwidth A, Roman numeral one
        {u"1!2-'’", u"1!2-'’"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(utf16ToUtf8(c.word));
        EXPECT_EQ(core::LowercaseWord(c.word), c.lower);
    }
}

} // namespace
