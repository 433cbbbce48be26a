#include "util/text_helpers.h"

#include <cstdio>
#include <string_view>

#include "util/ascii.h"

std::string ElapsedTimeText(int32_t milliseconds) {
    int32_t seconds = milliseconds / 1000;
    std::string text;
    char part[16];
    if (seconds < 3600) {
        text = "0:";
    } else {
        std::snprintf(part, sizeof part, "%2d:", static_cast<int>(seconds / 3600));
        text = part;
        seconds %= 3600;
    }
    if (seconds < 60) {
        text += "00:";
    } else {
        std::snprintf(part, sizeof part, "%.2d:", static_cast<int>(seconds / 60));
        text += part;
        seconds %= 60;
    }
    std::snprintf(part, sizeof part, "%.2d", static_cast<int>(seconds));
    return text + part;
}

namespace {

struct PlaceLetters {
    char one;
    char five;
    char ten;
};

// No letter exists above "w" (10 000), the ten of the fourth place. The fifth place therefore
// writes its digit as that many "w" (tens of thousands): 12345 gives "wmmcccxlv" and 99999
// nine "w" before "mwcmxcix", which RomanToNumber reads back to the same number.
constexpr PlaceLetters kPlaces[] = {
    {'i', 'v', 'x'}, {'x', 'l', 'c'}, {'c', 'd', 'm'}, {'m', 'q', 'w'}, {'w', 0, 0}};

std::string placeText(char digit, const PlaceLetters& letters) {
    if (digit < '1' || digit > '9') {
        return {};
    }
    const int value = digit - '0';
    if (letters.five == 0) {
        return std::string(static_cast<size_t>(value), letters.one);
    }
    if (value <= 3) {
        return std::string(static_cast<size_t>(value), letters.one);
    }
    if (value == 4) {
        return {letters.one, letters.five};
    }
    if (value == 9) {
        return {letters.one, letters.ten};
    }
    return letters.five + std::string(static_cast<size_t>(value - 5), letters.one);
}

bool isContinuationByte(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

} // namespace

std::string NumberToRoman(const std::string& number) {
    // Places are characters, not bytes: a non-ASCII character still takes one place.
    std::string_view rest = number;
    std::string roman;
    size_t place = 0;
    while (!rest.empty()) {
        size_t start = rest.size() - 1;
        while (start > 0 && isContinuationByte(rest[start])) {
            --start;
        }
        if (place == std::size(kPlaces)) {
            return {};
        }
        const char character = rest.size() - start == 1 ? rest[start] : '\0';
        roman.insert(0, placeText(character, kPlaces[place]));
        ++place;
        rest = rest.substr(0, start);
    }
    return roman;
}

std::string RomanToNumber(const std::string& roman) {
    if (roman.empty()) {
        return {};
    }
    const std::string text = util::asciiLower(roman);
    long long value = 0;
    std::ptrdiff_t position = static_cast<std::ptrdiff_t>(text.size()) - 1;
    const auto at = [&](char letter) {
        return position >= 0 && text[static_cast<size_t>(position)] == letter;
    };
    const auto take = [&](char letter, int amount) {
        while (at(letter)) {
            value += amount;
            --position;
        }
    };
    // One step per letter pair: the ten of a place, each time followed by the ones that may
    // stand in front of it ("xix": x, i, then x again).
    const auto takeTens = [&](char ten, int tenValue, char one, int oneValue) {
        do {
            take(ten, tenValue);
            take(one, -oneValue);
        } while (at(ten));
    };

    take('i', 1);
    take('v', 5);
    take('i', -1);
    takeTens('x', 10, 'i', 1);
    take('l', 50);
    take('x', -10);
    takeTens('c', 100, 'x', 10);
    take('d', 500);
    take('c', -100);
    takeTens('m', 1000, 'c', 100);
    take('q', 5000);
    take('m', -1000);
    takeTens('w', 10000, 'm', 1000);
    return std::to_string(value);
}
