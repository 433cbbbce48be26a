#include "util/text_helpers.h"

#include <string>

#include <gtest/gtest.h>

namespace {

TEST(ElapsedTimeTextTest, FormatsHoursMinutesAndSeconds) {
    const struct {
        int32_t milliseconds;
        const char* text;
    } cases[] = {
        {0, "0:00:00"},        {999, "0:00:00"},       {5000, "0:00:05"},
        {65000, "0:01:05"},    {3599999, "0:59:59"},   {3600000, " 1:00:00"},
        {3723000, " 1:02:03"}, {45296000, "12:34:56"}, {360000000, "100:00:00"},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.milliseconds);
        EXPECT_EQ(ElapsedTimeText(item.milliseconds), item.text);
    }
}

TEST(NumberToRomanTest, WritesEachPlaceWithItsLetters) {
    const struct {
        const char* number;
        const char* roman;
    } cases[] = {
        {"14", "xiv"},
        {"949", "cmxlix"},
        {"3888", "mmmdccclxxxviii"},
        {"4000", "mq"},
        {"9000", "mw"},
        {"1a", "x"}, // other characters give nothing but keep their place
        {"-5", "v"},
        {"1\xC3\xA9", "x"}, // one place for a two-byte character
        {"0", ""},
        {"", ""},
        {"123456", ""}, // too long
        {"10000", "w"}, // the fifth place: its digit as that many "w"
        {"12345", "wmmcccxlv"},
        {"99999", "wwwwwwwwwmwcmxcix"},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.number);
        EXPECT_EQ(NumberToRoman(item.number), item.roman);
    }
}

TEST(RomanToNumberTest, ReadsFromTheRightInFixedOrder) {
    const struct {
        const char* roman;
        const char* number;
    } cases[] = {
        // clang-format off
        {"xiv", "14"},
        {"CMXLIX", "949"},
        {"iiii", "4"},
        {"mq", "4000"},
        {"xix", "19"},
        {"MMXXVI", "2026"},
        {"abc", "100"},  // a and b are left over
        {"ic", "100"},   // i may not stand before c: left over
        {"hello", "0"},
        {"xyz", "0"},
        {"iiiiiiiiiiix", "-1"},
        {"", ""},
        // clang-format on
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.roman);
        EXPECT_EQ(RomanToNumber(item.roman), item.number);
    }
}

TEST(RomanToNumberTest, ReadsBackEveryNumeralOfNumberToRoman) {
    for (int number = 1; number <= 99999; ++number) {
        const std::string text = std::to_string(number);
        ASSERT_EQ(RomanToNumber(NumberToRoman(text)), text);
    }
}

} // namespace
