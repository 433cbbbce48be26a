/*
 * Pins down the conversions between UTF-8, UTF-16 and UTF-32 and their two ways with bytes that
 * are not valid UTF-8. Text conversions put U+FFFD for such a byte and lose it, while path
 * conversions turn it into a lone surrogate from which the byte can be restored.
 */
#include "util/utf.h"

#include <gtest/gtest.h>

TEST(Utf, Utf16FromUtf8ReplacesEachMalformedByte) {
    struct Case {
        const char* what;
        std::string utf8;
        std::u16string utf16;
    };
    // Replacement goes by byte, not by sequence: the cut-off \xE2\x80 gives two U+FFFD. In the
    // last row the two-byte character fills offsets 13 and 14 of the first block of sixteen, and
    // the stray byte at offset 32 opens the third.
    const Case cases[] = {
        {"ASCII", "ham", u"ham"},
        {"two, three and four bytes", "\xC3\xA9\xE2\x80\x90\xF0\x9F\x98\x80", u"\u00E9\u2010\U0001F600"},
        {"stray continuation", "a\x80z", u"a\uFFFDz"},
        {"cut short at the end", "a\xE2\x80", u"a\uFFFD\uFFFD"},
        {"overlong", "\xC0\xAF", u"\uFFFD\uFFFD"},
        {"encoded surrogate", "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},
        {"empty", "", u""},
        {"longer than one conversion piece", std::string(300, 'a') + "\xC3\xA9",
         std::u16string(300, u'a') + u"\u00E9"},
        {"ASCII runs broken inside a block of sixteen",
         std::string(13, 'a') + "\xC3\xA9" + std::string(17, 'b') + "\x80" + std::string(16, 'c'),
         std::u16string(13, u'a') + u"\u00E9" + std::u16string(17, u'b') + u"\uFFFD" + std::u16string(16, u'c')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(utf8ToUtf16(c.utf8), c.utf16);
        std::u16string appended = u"x";
        // The "x" shows that text already in the string is kept.
        appendUtf8ToUtf16(appended, c.utf8);
        EXPECT_EQ(appended, u"x" + c.utf16);
    }
}

// The one decoder behind every conversion: a code point only for a valid sequence.
TEST(Utf, Utf32FromUtf8ReplacesEachMalformedByte) {
    struct Case {
        const char* what;
        std::string utf8;
        std::u32string utf32;
        size_t firstLength; ///< what decodeUtf8 gives for the start of the text
    };
    // The length counts bytes, so it is 2 for the first character of the second row. Zero means
    // that no valid sequence starts the text, be it malformed or empty.
    const Case cases[] = {
        {"ASCII", "ham", U"ham", 1},
        {"two, three and four bytes", "\xC3\xA9\xE2\x80\x90\xF0\x9F\x98\x80", U"\u00E9\u2010\U0001F600", 2},
        {"stray continuation", "\x80z", U"\uFFFDz", 0},
        {"cut short at the end", "\xE2\x80", U"\uFFFD\uFFFD", 0},
        {"overlong", "\xC0\xAF", U"\uFFFD\uFFFD", 0},
        {"encoded surrogate", "\xED\xA0\x80", U"\uFFFD\uFFFD\uFFFD", 0},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", U"\uFFFD\uFFFD\uFFFD\uFFFD", 0},
        {"empty", "", U"", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(utf8ToUtf32(c.utf8), c.utf32);
        char32_t first = 0;
        EXPECT_EQ(decodeUtf8(c.utf8, first), c.firstLength);
        if (c.firstLength > 0) {
            EXPECT_EQ(first, c.utf32[0]);
        }
    }
}

TEST(Utf, Utf8FromUtf16PairsSurrogatesAndReplacesLoneOnes) {
    EXPECT_EQ(utf16ToUtf8(u"ham"), "ham");
    EXPECT_EQ(utf16ToUtf8(u"\u00E9\u2010\U0001F600"), "\xC3\xA9\xE2\x80\x90\xF0\x9F\x98\x80");
    // Neither surrogate has its partner next to it. The closing 0 is needed because the array is
    // read as a null-terminated string.
    const char16_t lone[] = {u'a', 0xD800, u'b', 0xDC00, 0};
    // The literal is split because a "b" right after \xBD would be read as one more hexadecimal
    // digit.
    EXPECT_EQ(utf16ToUtf8(lone), "a\xEF\xBF\xBD" "b\xEF\xBF\xBD");
}

TEST(Utf, PathsTravelAsUtf16AndBackUnchanged) {
    struct Case {
        const char* what;
        std::string bytes;
        std::u16string utf16;
    };
    // A byte that is not part of valid UTF-8 becomes 0xDC00 plus its value, so \xE9 gives 0xDCE9.
    // The bytes \xED\xB3\xA9 would decode to that same 0xDCE9, so they have to be escaped one by
    // one, or the way back would be ambiguous.
    const Case cases[] = {
        {"ASCII", "/d/a.indd", u"/d/a.indd"},
        {"valid UTF-8 stays text", "/d/caf\xC3\xA9.indd", u"/d/caf\u00E9.indd"},
        {"four bytes", "\xF0\x9F\x98\x80", u"\U0001F600"},
        {"a Latin-1 byte", "/d/caf\xE9.indd", u"/d/caf\xDCE9.indd"},
        {"cut short at the end", "a\xE2\x80", u"a\xDCE2\xDC80"},
        {"overlong", "\xC0\xAF", u"\xDCC0\xDCAF"},
        {"encoded surrogate", "\xED\xB3\xA9", u"\xDCED\xDCB3\xDCA9"},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", u"\xDCF4\xDC90\xDC80\xDC80"},
        {"empty", "", u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(pathToUtf16(c.bytes), c.utf16);
        EXPECT_EQ(utf16ToPath(c.utf16), c.bytes);
    }
    // Lone surrogates that no path gives have no byte of their own.
    const char16_t lone[] = {u'a', 0xD800, u'b', 0xDC41, 0};
    // 0xDC41 would stand for the byte 0x41, but ASCII bytes are never escaped, so it is replaced
    // like 0xD800.
    EXPECT_EQ(utf16ToPath(lone), "a\xEF\xBF\xBD" "b\xEF\xBF\xBD");
}

TEST(Utf, ValidUtf8IsToldFromOtherBytes) {
    struct Case {
        std::string bytes;
        bool valid;
    };
    // The bad byte is tried both within the first eight bytes and as the seventeenth, just after
    // two full steps of eight.
    const Case cases[] = {
        {"", true},
        {"plain ASCII, longer than eight bytes", true},
        {"caf\xC3\xA9 \xF0\x9F\x98\x80", true},
        {"caf\xE9!s", false},                     // a Windows code page byte
        {"sixteen bytes ok\xE9", false},           // after the eight-byte steps
        {"\xC0\xAF", false},                       // overlong
        {"\xED\xA0\x80", false},                   // a surrogate
        {"\xF4\x90\x80\x80", false},               // past U+10FFFF
        {"\xE2\x82", false},                       // cut short
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(isValidUtf8(c.bytes), c.valid);
    }
}
