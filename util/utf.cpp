/*
 * Converts text between UTF-8 and UTF-16 and from UTF-8 to UTF-32, with a separate pair for paths
 * that keeps undecodable bytes. Decoding of non-ASCII bytes rests on decodeAt, which accepts only
 * well-formed sequences; its callers decide what a refused byte becomes: U+FFFD, an escape unit or
 * a failed check. In the other direction codePointAt joins surrogate pairs and leaves lone ones
 * for its caller to replace or to turn back into a byte.
 */
#include "util/utf.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

constexpr char16_t kReplacement = 0xFFFD;
// A path byte 0x80 to 0xFF is added to this, so 0xE9 becomes U+DCE9. It cannot be mistaken for
// decoded text, as decodeAt refuses encoded surrogates.
constexpr char16_t kEscapedByteBase = 0xDC00;

/// The code point of the valid UTF-8 sequence at p, and its length; 0 when the bytes there
/// are not one.
int decodeAt(const unsigned char* p, const unsigned char* end, char32_t& c) {
    const unsigned char b = *p;
    int extra = 0;
    char32_t minimum = 0;
    if (b < 0x80) {
        c = b;
        return 1;
    }
    if ((b & 0xE0) == 0xC0)
        extra = 1, c = b & 0x1F, minimum = 0x80;
    else if ((b & 0xF0) == 0xE0)
        extra = 2, c = b & 0x0F, minimum = 0x800;
    else if ((b & 0xF8) == 0xF0)
        extra = 3, c = b & 0x07, minimum = 0x10000;
    else
        return 0;
    // A sequence needs extra + 1 bytes: with two bytes left, a three-byte lead (extra 2) is
    // refused before anything past the end is read.
    if (end - p <= extra)
        return 0;
    for (int i = 1; i <= extra; ++i) {
        if ((p[i] & 0xC0) != 0x80)
            return 0;
        c = (c << 6) | (p[i] & 0x3F);
    }
    // The minimum refuses overlong forms: C0 80 decodes to 0, below 0x80. F4 90 80 80 gives
    // 0x110000, beyond the last code point.
    if (c < minimum || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        return 0;
    return extra + 1;
}

// Hands each code point of a valid sequence to `valid`, and each byte outside one to `invalid`.
template <typename Valid, typename Invalid>
void forEachCodePoint(std::string_view text, Valid valid, Invalid invalid) {
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const auto* end = p + text.size();
    while (p < end) {
        char32_t c = 0;
        const int length = decodeAt(p, end, c);
        if (length == 0) {
            invalid(*p);
            // Only one byte is given up, so decoding resumes at the very next one: E2 82 41 gives
            // two invalid bytes and then "A".
            ++p;
            continue;
        }
        p += length;
        valid(c);
    }
}

/// The code point at text[i]: a surrogate pair is joined (and i moved onto its second unit);
/// a lone surrogate is returned as it stands.
char32_t codePointAt(std::u16string_view text, size_t& i) {
    const char32_t c = text[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
        ++i;
        // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = U+1F600.
        return 0x10000 + ((c - 0xD800) << 10) + (text[i] - 0xDC00);
    }
    return c;
}

} // namespace

void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

std::u16string utf8ToUtf16(std::string_view text) {
    std::u16string out;
    appendUtf8ToUtf16(out, text);
    return out;
}

void appendUtf8ToUtf16(std::u16string& out, std::string_view text) {
    // Grows out to the worst case, lets writeUtf8AsUtf16 fill it in place, then cuts it to the end
    // that call returns. What out held before stays in front.
    const size_t held = out.size();
    out.resize(held + text.size());
    out.resize(static_cast<size_t>(writeUtf8AsUtf16(text, out.data() + held) - out.data()));
}

char16_t* writeUtf8AsUtf16(std::string_view text, char16_t* put) {
    // No byte gives more than one unit but a four-byte sequence, which gives two.
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const auto* end = p + text.size();
    while (p < end) {
#ifdef __SSE2__
        // Runs of ASCII, the bulk of most text, sixteen bytes at a time where the processor
        // widens them in two steps.
        while (end - p >= 16) {
            const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
            // The mask holds the high bit of each byte, so any non-ASCII byte ends this loop. The
            // eight-byte loop below may still take the first half of the block.
            if (_mm_movemask_epi8(block) != 0)
                break;
            const __m128i zero = _mm_setzero_si128();
            // Interleaving with zero bytes puts each ASCII byte in the low half of a 16-bit unit;
            // the low eight bytes go first, the high eight after them.
            _mm_storeu_si128(reinterpret_cast<__m128i*>(put), _mm_unpacklo_epi8(block, zero));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(put + 8), _mm_unpackhi_epi8(block, zero));
            p += 16;
            put += 16;
        }
#endif
        // Runs of ASCII, eight bytes at a time.
        while (end - p >= 8) {
            uint64_t block;
            // Copied instead of read through a cast pointer, because p may stand at any alignment.
            std::memcpy(&block, p, sizeof block);
            if ((block & 0x8080808080808080) != 0)
                break;
            put = std::copy(p, p + 8, put);
            p += 8;
        }
        // The ASCII runs may have used up the text, and both the next line and decodeAt read *p
        // without a check of their own.
        if (p == end)
            break;
        const unsigned char b = *p;
        if (b < 0x80) {
            *put++ = b;
            ++p;
            continue;
        }
        char32_t c = 0;
        const int length = decodeAt(p, end, c);
        if (length == 0) {
            *put++ = kReplacement;
            ++p;
            continue;
        }
        p += length;
        if (c >= 0x10000) {
            // U+1F600 leaves 0xF600 here: its upper ten bits 0x3D give D83D, its lower ten 0x200
            // give DE00.
            c -= 0x10000;
            *put++ = static_cast<char16_t>(0xD800 + (c >> 10));
            *put++ = static_cast<char16_t>(0xDC00 + (c & 0x3FF));
        } else {
            *put++ = static_cast<char16_t>(c);
        }
    }
    return put;
}

std::string utf16ToUtf8(std::u16string_view text) {
    // Pure ASCII needs one byte for each unit, so the text is copied at its exact size without the
    // threefold buffer below.
    if (std::all_of(text.begin(), text.end(), [](char16_t unit) { return unit < 0x80; }))
        return std::string(text.begin(), text.end());
    // No unit gives more than three bytes (a pair gives four for its two units).
    std::string out(text.size() * 3, '\0');
    char* put = out.data();
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t c = codePointAt(text, i);
        if (c < 0x80) {
            *put++ = static_cast<char>(c);
            continue;
        }
        // codePointAt has already joined the pairs, so a surrogate left here is unpaired. Its
        // replacement takes three bytes, which still fits the room for one unit.
        if (c >= 0xD800 && c <= 0xDFFF)
            c = kReplacement;
        // The branches write the lead byte and the middle ones; the last continuation byte is the
        // same for two, three and four bytes and follows after them.
        if (c < 0x800) {
            *put++ = static_cast<char>(0xC0 | (c >> 6));
        } else {
            if (c < 0x10000) {
                *put++ = static_cast<char>(0xE0 | (c >> 12));
            } else {
                *put++ = static_cast<char>(0xF0 | (c >> 18));
                *put++ = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            }
            *put++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        }
        *put++ = static_cast<char>(0x80 | (c & 0x3F));
    }
    out.resize(static_cast<size_t>(put - out.data()));
    return out;
}

std::u16string pathToUtf16(std::string_view bytes) {
    std::u16string out;
    out.reserve(bytes.size());
    forEachCodePoint(
        bytes,
        [&out](char32_t c) {
            if (c >= 0x10000) {
                c -= 0x10000;
                out += static_cast<char16_t>(0xD800 + (c >> 10));
                out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
            } else {
                out += static_cast<char16_t>(c);
            }
        },
        // Only bytes from 0x80 up are ever outside a valid sequence.
        [&out](unsigned char byte) { out += static_cast<char16_t>(kEscapedByteBase + byte); });
    return out;
}

std::string utf16ToPath(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t c = codePointAt(text, i);
        // Undoes the escape of pathToUtf16: U+DCE9 becomes the byte 0xE9 again. This must come
        // before the surrogate test below, which would turn it into U+FFFD.
        if (c >= kEscapedByteBase + 0x80 && c <= kEscapedByteBase + 0xFF) {
            out += static_cast<char>(c - kEscapedByteBase);
            continue;
        }
        if (c >= 0xD800 && c <= 0xDFFF)
            c = kReplacement;
        appendUtf8(out, c);
    }
    return out;
}

size_t decodeUtf8(std::string_view text, char32_t& c) {
    // decodeAt reads the first byte unconditionally, so an empty text has to be caught here.
    if (text.empty())
        return 0;
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    return static_cast<size_t>(decodeAt(p, p + text.size(), c));
}

bool isValidUtf8(std::string_view text) {
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const auto* const end = p + text.size();
    constexpr uint64_t kHighBits = 0x8080808080808080;
    while (p != end) {
        // Text is mostly ASCII: eight bytes at a time while none has its high bit set.
        uint64_t block;
        // The block is loaded only when eight bytes remain. If one of them is not ASCII, a single
        // code point is decoded below and the test is tried again from there.
        if (end - p >= 8 && (std::memcpy(&block, p, sizeof block), (block & kHighBits) == 0)) {
            p += 8;
            continue;
        }
        char32_t c = 0;
        const int length = decodeAt(p, end, c);
        if (length == 0)
            return false;
        p += length;
    }
    return true;
}

std::u32string utf8ToUtf32(std::string_view text) {
    std::u32string out;
    // Neither a valid sequence nor a stray byte gives more code points than it has bytes, so this
    // room suffices.
    out.reserve(text.size());
    forEachCodePoint(
        text, [&out](char32_t c) { out += c; }, [&out](unsigned char) { out += char32_t{kReplacement}; });
    return out;
}
