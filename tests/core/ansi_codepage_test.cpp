/*
 * Checks the conversion between UTF-16 and the Windows ANSI code pages, and the choice of a code
 * page from a locale name. CharToAnsi gives one byte value per character even in a double-byte
 * page, while AnsiToUtf16 reads whole strings and puts U+FFFD where the bytes make no character.
 * Where ICU and Windows disagree, a row holds both answers and _WIN32 decides which one is
 * compared. The tests keep no state of their own, but ansiTableFor hands out the same table object
 * for a code page each time.
 */
#include "core/ansi_codepage.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace {

// The value 120 is the letter 'x', so a character without a mapping passes for a letter and not
// for punctuation. A result of '?' is kept only for u'?' itself: U+FF1F, which also encodes as
// '?', has to give 120.
TEST(CharToAnsi, GivesTheFirstByteOrTheLetterValueForWhatHasNoMapping) {
    struct Case {
        int codePage;
        char16_t c;
        // An int keeps bytes above 127 positive, which a plain char need not do.
        int expected;
        const char* what;
    } cases[] = {
        {1252, u'a', 'a', "ASCII"},
        {1252, u'?', '?', "the question mark itself"},
        {1252, 0x2019, 146, "closing single quote"},
        {1252, 0x2026, 133, "ellipsis"},
        {1252, 0x00AD, 173, "soft hyphen"},
        {1252, 0x20AC, 128, "euro sign"},
        {1253, 0x03B1, 0xE1, "Greek alpha in 1253"},
        {1253, 0x2019, 146, "closing single quote in 1253"},
        {1251, 0x0436, 0xE6, "Cyrillic zhe in 1251"},
        {1250, 0x0142, 0xB3, "l with stroke in 1250"},
        {1252, 0x2603, 120, "snowman"},
        {1252, 0xD800, 120, "lone surrogate"},
        {1252, 0xFF0C, ',', "fullwidth comma, ICU fallback"},
        {1252, 0xFF1F, 120, "fullwidth question mark encodes as ?"},
        {874, 0x2192, 120, "a fallback to the substitute byte 0x1A"},
        {932, 0x3042, 0x82, "hiragana a: lead byte"},
        {932, u'A', 'A', "ASCII in a double-byte code page"},
        {936, 0x4E2D, 0xD6, "CJK zhong: lead byte"},
        {936, 0x2010, 0xA9, "an exact double-byte mapping wins over best fit"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(core::CharToAnsi(c.c, c.codePage), c.expected);
    }
}

// Windows' best fit (wine's tables here; real Windows may differ in characters outside the
// punctuation, spaces and letters that matter for the line ends) gives many characters a byte
// that ICU leaves unmapped; the project's own best-fit list still comes first.
TEST(CharToAnsi, WhereThePlatformsDifferEachFollowsItsOwn) {
    // Both columns are compiled on every platform, though only one is compared. U+03B1 under 1252
    // gives 120 or 'a', a letter either way; U+00B2 under 1250 gives 120 or '2', which turns a
    // letter into a digit.
    struct Case {
        int codePage;
        char16_t c;
        int icu;
        int windows;
        const char* what;
    } cases[] = {
        {1252, 0x03B1, 120, 'a', "Greek alpha"},
        {1252, 0x0142, 120, 'l', "l with stroke"},
        {1252, 0x2082, 120, '2', "subscript two"},
        {1250, 0x00B2, 120, '2', "superscript two: a digit, so it ends a word on Windows"},
        {1250, 0x2192, 120, 0x9B, "rightwards arrow"},
        {1252, 0x2603, 120, 120, "snowman: neither has a mapping"},
        {932, 0x2014, 0x81, '-', "em dash: no exact mapping in Windows' 932, so the list's hyphen"},
        {950, 0x2015, 0xA2, '-', "horizontal bar: the same in 950"},
        {1256, 0x06F1, '1', 120, "extended Arabic-Indic digit one: an ICU fallback only"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
#ifdef _WIN32
        EXPECT_EQ(core::CharToAnsi(c.c, c.codePage), c.windows);
#else
        EXPECT_EQ(core::CharToAnsi(c.c, c.codePage), c.icu);
#endif
    }
}

TEST(CharToAnsi, BestFitsPunctuationWithoutAMappingAsWindowsDoes) {
    struct Case {
        char16_t c;
        char expected;
    } cases[] = {
        {0x2010, '-'}, {0x2011, '-'}, {0x2012, '-'},  {0x2212, '-'},  {0x2024, '.'},
        {0x2215, '/'}, {0x2044, '/'}, {0x02BC, '\''}, {0x2032, '\''}, {0x2033, '"'},
        {0x2005, ' '}, {0x3000, ' '}, {0x037E, ';'},
    };
    // The expected bytes are all ASCII, which these three pages share, so one list of answers
    // serves them all. U+2033 becomes a single '"', since the result has room for one byte only.
    for (int codePage : {1252, 1253, 1256}) {
        for (const Case& c : cases) {
            SCOPED_TRACE("code page " + std::to_string(codePage) + ", U+" + std::to_string(c.c));
            EXPECT_EQ(core::CharToAnsi(c.c, codePage), static_cast<uint8_t>(c.expected));
        }
    }
    // ICU writes no byte at all for the soft hyphen here.
    EXPECT_EQ(core::CharToAnsi(0x00AD, 874), '-');
}

// The code page must be one of a fixed set: ansiTableFor throws for the others and does not fall
// back, unlike AnsiToUtf16, which reads an unsupported page as 1252.
TEST(CharToAnsi, EveryListedCodePageHasATableAndOthersAreRefused) {
    for (int codePage : {874, 932, 936, 949, 950, 1250, 1251, 1252, 1253, 1254, 1255, 1256, 1257, 1258}) {
        SCOPED_TRACE(codePage);
        const AnsiTable& table = core::ansiTableFor(codePage);
        EXPECT_EQ(table.codePage(), codePage);
        // The addresses are compared, not the contents: a second call must return the same object,
        // so callers may keep the reference instead of asking again.
        EXPECT_EQ(&table, &core::ansiTableFor(codePage)) << "built once";
        EXPECT_EQ(table.CharToAnsi(u'-'), '-');
    }
    // 1249 lies just below the run from 1250 to 1258, so a range check that is off by one shows
    // here.
    for (int codePage : {0, 65001, 437, 1249}) {
        SCOPED_TRACE(codePage);
        // A try block is used because the message is checked as well as the type. FAIL() returns
        // from the test, so a missing exception also ends the loop.
        try {
            (void)core::ansiTableFor(codePage);
            FAIL() << "no error";
        } catch (const std::invalid_argument& e) {
            EXPECT_EQ(std::string(e.what()), "Unsupported ANSI code page " + std::to_string(codePage));
        }
    }
}

// A lead byte takes the next byte with it only if that byte can be a trail byte. "\x83\x0A" in 932
// therefore gives U+FFFD and then the newline, so a damaged pair does not swallow a line end.
TEST(AnsiToUtf16, ReadsSingleAndDoubleByteCodePages) {
    struct Case {
        const char* what;
        // A hex escape runs on for as long as hex digits follow, so the 'd' after \xF3 in the 1250
        // row is written \x64; "\xF3d" would be read as one escape.
        std::string bytes;
        int codePage;
        std::u16string text;
    } cases[] = {
        {"ASCII", "abc!-'", 1252, u"abc!-'"},
        {"1252", "caf\xE9 \x80 \x96\x92", 1252, u"café € –’"},
        {"1250", "\xB3\xF3\x64\x9F", 1250, u"łódź"},
        {"1251", "\xE9\xA8", 1251, u"йЁ"},
        {"1253", "\xE1\xDC", 1253, u"αά"},
        {"932 pairs and a half-width katakana", "\x83\x65\x83\x58\xB1", 932, u"テスｱ"},
        {"936", "\xD6\xD0\xCE\xC4", 936, u"中文"},
        {"949", "\xC7\xD1", 949, u"한"},
        {"950", "\xA4\xA4", 950, u"中"},
        {"a lead byte at the end", "a\x83", 932, u"a\uFFFD"},
        {"a lead byte before a byte that is no trail byte", "\x83\x0A", 932, u"\uFFFD\n"},
        {"a byte 1253 does not define", "\xD2", 1253, u"\uFFFD"},
        {"an unsupported code page reads as 1252", "\xE9", 437, u"é"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(core::AnsiToUtf16(c.bytes, c.codePage), c.text);
    }
}

// Windows (wine's tables) defines a few bytes that ICU leaves undefined, and the other way round.
TEST(AnsiToUtf16, WhereThePlatformsDifferEachFollowsItsOwn) {
    struct Case {
        std::string bytes;
        int codePage;
        std::u16string icu;
        std::u16string windows;
    } cases[] = {
        {"\x80", 932, u"\uFFFD", u"\u0080"},
        {"\xCA", 1255, u"\uFFFD", u"\u05BA"},
        {"\xAA", 1253, u"\u00AA", u"\uFFFD"},
        {"\xDB", 874, u"\uF8C1", u"\uFFFD"},
    };
    for (const Case& c : cases) {
        // No code page occurs twice in this table, so the number is enough to name the row.
        SCOPED_TRACE(c.codePage);
#ifdef _WIN32
        EXPECT_EQ(core::AnsiToUtf16(c.bytes, c.codePage), c.windows);
#else
        EXPECT_EQ(core::AnsiToUtf16(c.bytes, c.codePage), c.icu);
#endif
    }
}

// The language decides first, in either letter case, and the encoding after the dot has no say:
// "ja_JP.eucJP" is 932. A script overrides what the region suggests, so "zh-Hant-CN" is 950
// although "zh_CN" is 936, and "sr_RS" moves from 1251 to 1250 with "@latin". A region or modifier
// without a language, as in "_PL", falls back to 1252, as do empty and unknown names.
TEST(LocaleAnsiCodePage, MapsTheLanguageAndScriptToWindowsDefaultCodePage) {
    struct Case {
        const char* locale;
        int expected;
    } cases[] = {
        {"nl_NL.UTF-8", 1252},
        {"en_US", 1252},
        {"de_DE.ISO-8859-1@euro", 1252},
        {"pl_PL", 1250},
        {"CS_cz.utf8", 1250},
        {"hr", 1250},
        {"ro_RO.UTF-8", 1250},
        {"sr_RS@latin", 1250},
        {"sr-Latn-RS", 1250},
        {"sr_RS", 1251},
        {"sr_RS.UTF-8@cyrillic", 1251},
        {"bs_BA", 1250},
        {"bs_BA@cyrillic", 1251},
        {"ru_RU", 1251},
        {"uk_UA.UTF-8", 1251},
        {"el_GR", 1253},
        {"tr_TR", 1254},
        {"he_IL", 1255},
        {"ar_EG.UTF-8", 1256},
        {"lt_LT", 1257},
        {"vi_VN", 1258},
        {"th_TH", 874},
        {"ja_JP.eucJP", 932},
        {"zh_CN.GB18030", 936},
        {"zh_SG", 936},
        {"zh-Hans", 936},
        {"zh_TW", 950},
        {"zh_HK.UTF-8", 950},
        {"zh-Hant-CN", 950},
        {"zh", 950},
        {"ko_KR", 949},
        {"C", 1252},
        {"C.UTF-8", 1252},
        {"POSIX", 1252},
        {"", 1252},
        {"xx_YY", 1252},
        {"_PL", 1252},
        {"@latin", 1252},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locale);
        EXPECT_EQ(core::LocaleAnsiCodePage(c.locale), c.expected);
    }
}

} // namespace
