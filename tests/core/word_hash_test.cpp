#include <gtest/gtest.h>

#include <string>

#include "core/word_hash.h"

namespace {

// A reader hashes a word as it lowercases it, unit by unit; the table it fills is asked again
// with the word read whole. The two must agree for every length, the last lane's too.
TEST(WordHash, AWordHashesAlikeReadWholeOrMadeUnitByUnit) {
    const std::u16string units = u"aÄ\uFFFFz-!\u0100ß\U00010400q";
    for (size_t length = 0; length <= units.size(); ++length) {
        SCOPED_TRACE(length);
        const std::u16string_view word(units.data(), length);
        std::u16string made(length, u'\0');
        const uint64_t unitByUnit = core::HashUnits(length, [&](size_t i) { return made[i] = word[i]; });
        EXPECT_EQ(core::HashUnits(word), unitByUnit);
        EXPECT_EQ(made, word);
    }
    EXPECT_NE(core::HashUnits(u"ab"), core::HashUnits(std::u16string_view(u"ab\0", 3)));
}

} // namespace
