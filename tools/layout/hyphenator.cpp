#include "tools/layout/hyphenator.h"

#include <cstdlib>
#include <stdexcept>

#include <hyphen.h>

#include "tools/layout/utf8.h"
#include "util/ascii.h"
#include "util/utf.h"

namespace layout {
namespace {

// Typographic minimums: InDesign's defaults keep two letters before and three after a break.
constexpr int kLeftMin = 2;
constexpr int kRightMin = 3;

// ASCII and Latin-1 capitals; the patterns hold lower case only.
char32_t lowerLatin(char32_t c) {
    if (c < 0x80) {
        return static_cast<char32_t>(util::asciiLower(static_cast<char>(c)));
    }
    return c >= 0xC0 && c <= 0xDE && c != 0xD7 ? c + 0x20 : c;
}

} // namespace

Hyphenator::Hyphenator(const std::string& patternFile) {
    m_dict = hnj_hyphen_load(patternFile.c_str());
    if (m_dict == nullptr) {
        throw std::runtime_error("cannot read the hyphenation patterns " + patternFile);
    }
    m_latin1 = m_dict->utf8 == 0;
}

Hyphenator::~Hyphenator() { hnj_hyphen_free(m_dict); }

const std::vector<int>& Hyphenator::breaks(std::string_view letters) {
    auto found = m_cache.find(std::string(letters));
    if (found != m_cache.end()) {
        return found->second;
    }
    return m_cache.emplace(std::string(letters), compute(letters)).first->second;
}

std::vector<int> Hyphenator::compute(std::string_view letters) const {
    const std::u32string points = utf8ToUtf32(letters);
    const int count = static_cast<int>(points.size());
    if (count < kLeftMin + kRightMin) {
        return {};
    }
    // The pattern file's own encoding; lastLetterOfByte maps each byte back to its letter.
    std::string encoded;
    std::vector<int> letterOfByte;
    for (int i = 0; i < count; ++i) {
        const char32_t c = lowerLatin(points[static_cast<size_t>(i)]);
        if (m_latin1) {
            if (c > 0xFF) {
                return {};
            }
            encoded.push_back(static_cast<char>(c));
            letterOfByte.push_back(i);
        } else {
            const std::string bytes = encodeUtf8(c);
            encoded += bytes;
            letterOfByte.insert(letterOfByte.end(), bytes.size(), i);
        }
    }

    std::vector<char> hyphens(encoded.size() + 5, '0');
    char** rep = nullptr;
    int* pos = nullptr;
    int* cut = nullptr;
    const int failed =
        hnj_hyphen_hyphenate3(m_dict, encoded.data(), static_cast<int>(encoded.size()), hyphens.data(),
                              nullptr, &rep, &pos, &cut, kLeftMin, kRightMin, kLeftMin, kRightMin);
    std::vector<int> result;
    if (failed == 0) {
        for (size_t b = 0; b + 1 < encoded.size(); ++b) {
            const bool endOfLetter = letterOfByte[b] != letterOfByte[b + 1];
            // Breaks that change the spelling (Dutch "omaatje" style) are left out: the
            // line texts here must join back to the word as written.
            const bool respelled = rep != nullptr && rep[b] != nullptr;
            if ((hyphens[b] & 1) != 0 && endOfLetter && !respelled) {
                const int after = letterOfByte[b] + 1;
                if (after >= kLeftMin && count - after >= kRightMin) {
                    result.push_back(after);
                }
            }
        }
    }
    if (rep != nullptr) {
        for (size_t b = 0; b < encoded.size(); ++b) {
            std::free(rep[b]);
        }
        std::free(rep);
    }
    std::free(pos);
    std::free(cut);
    return result;
}

} // namespace layout
