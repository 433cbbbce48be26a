#include "core/review.h"

#include <algorithm>
#include <string_view>
#include <unordered_map>

#include "core/collation.h"
#include "core/letters.h"
#include "core/list_file_output.h"
#include "core/list_files.h"
#include "core/review_patterns.h"
#include "core/word_list.h"

namespace {

constexpr uint8_t kFromCheck = review::kPageEnd | review::kFrameEnd | review::kAccepted;

int letterCount(std::u16string_view text) {
    int letters = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const char32_t c = core::CodePointAt(text, i);
        if (c >= 0x10000)
            ++i;
        if (core::IsLetter(c))
            ++letters;
    }
    return letters;
}

template <class Visit>
void forEachRecord(const TMyStringList& list, int index, Visit&& visit) {
    const Treclist* occurrences = list.occurrences(index);
    if (!occurrences)
        return;
    for (int k = 0; k < occurrences->count(); ++k)
        if (hyphenrec* rec = occurrences->record(k))
            visit(*rec);
}

/// `letters` is the word without its mark, which stood before unit `mark`.
bool isShort(std::u16string_view letters, size_t mark, const review::Settings& settings) {
    const int before = letterCount(letters.substr(0, mark));
    const int after = letterCount(letters.substr(mark));
    return before < settings.minPartLetters || after < settings.minPartLetters ||
           before + after < settings.minWordLetters;
}

/// Where a record stands among the lines: its sequence (document, story, footnote, table, cell)
/// and its line, packed so that plain integer comparisons order them as the fields do.
struct LinePlace {
    uint64_t document; ///< bookdoc, story
    uint64_t inner;    ///< footnote, table
    uint64_t cellLine; ///< cell, line
    hyphenrec* rec;
    uint32_t entry;

    static uint64_t pack(int32_t high, int32_t low) {
        // Flipping the sign bit keeps the order of negative and positive numbers.
        const auto ordered = [](int32_t v) {
            return static_cast<uint64_t>(static_cast<uint32_t>(v) ^ 0x80000000u);
        };
        return ordered(high) << 32 | ordered(low);
    }
    LinePlace(hyphenrec& r, uint32_t index)
        : document(pack(r.bookdoc, r.story)), inner(pack(r.footnote, r.table)),
          cellLine(pack(r.cell, r.line)), rec(&r), entry(index) {}
    /// The next line of the same sequence.
    bool follows(const LinePlace& previous) const {
        return document == previous.document && inner == previous.inner &&
               cellLine == previous.cellLine + 1 && (cellLine >> 32) == (previous.cellLine >> 32);
    }
    bool operator<(const LinePlace& other) const {
        if (document != other.document)
            return document < other.document;
        if (inner != other.inner)
            return inner < other.inner;
        return cellLine < other.cellLine;
    }
};

/// Marks the runs of consecutive lines of one story, cell or footnote that end in a break, and
/// the entries of their records in `flagged`.
void markLadders(std::vector<LinePlace>& places, int ladderLines, std::vector<bool>& flagged) {
    // The fields copied side by side: sorting pointers to the records would cost a cache miss
    // per comparison on a long list.
    std::sort(places.begin(), places.end());
    size_t runStart = 0;
    for (size_t i = 1; i <= places.size(); ++i) {
        if (i < places.size() && places[i].follows(places[i - 1]))
            continue;
        if (i - runStart >= static_cast<size_t>(std::max(ladderLines, 1))) {
            for (size_t k = runStart; k < i; ++k) {
                places[k].rec->review |= review::kLadder;
                flagged[places[k].entry] = true;
            }
        }
        runStart = i;
    }
}

} // namespace

namespace core {

size_t BreakMarkOf(std::u16string_view word) {
    return word.find_first_of(u"!-");
}

review::Result ReviewBreaks(TMyStringList& list, const review::Settings& settings,
                            const std::vector<std::string>& languages, BreakPatternShelf& patterns) {
    review::Result result;
    const int count = list.count();
    const size_t entries = static_cast<size_t>(count);

    // Each distinct word once: its letters without the mark (lowercased), and where the mark
    // stands. The keys point into `letters`, which is never resized.
    struct Placement {
        size_t mark;
        bool varies;
    };
    std::unordered_map<std::u16string_view, Placement> placements;
    placements.reserve(entries);
    std::vector<std::u16string> letters(entries);
    std::vector<size_t> marks(entries, std::u16string::npos);
    std::vector<const Placement*> placementOf(entries, nullptr);
    size_t recordCount = 0;
    for (size_t i = 0; i < entries; ++i) {
        if (const Treclist* occurrences = list.occurrences(static_cast<int>(i)))
            recordCount += static_cast<size_t>(occurrences->count());
        std::u16string& key = letters[i];
        key = LowercaseWord(list.word(static_cast<int>(i)));
        marks[i] = BreakMarkOf(key);
        if (marks[i] == std::u16string::npos)
            continue;
        key.erase(marks[i], 1);
        const auto [it, fresh] = placements.try_emplace(key, Placement{marks[i], false});
        if (!fresh && it->second.mark != marks[i])
            it->second.varies = true;
        placementOf[i] = &it->second;
    }

    // The records lie scattered in memory: each is visited once here, and once more only when
    // it is part of a ladder.
    std::vector<bool> noDictionary(languages.empty() ? 1 : languages.size(), false);
    std::vector<bool> flagged(entries, false);
    std::vector<LinePlace> places;
    places.reserve(recordCount);
    for (size_t i = 0; i < entries; ++i) {
        const size_t mark = marks[i];
        uint8_t flags = 0;
        if (mark != std::u16string::npos) {
            if (isShort(letters[i], mark, settings))
                flags |= review::kShort;
            if (placementOf[i]->varies)
                flags |= review::kVaries;
        }
        // One answer per language of the word's occurrences.
        uint8_t askedLanguage = 0;
        std::optional<bool> answer;
        bool asked = false;
        uint8_t all = 0; // a word without occurrences has no flags to count
        forEachRecord(list, static_cast<int>(i), [&](hyphenrec& rec) {
            rec.review = static_cast<uint8_t>((rec.review & kFromCheck) | flags);
            places.emplace_back(rec, static_cast<uint32_t>(i));
            if (mark != std::u16string::npos) {
                const uint8_t language = rec.language < languages.size() ? rec.language : 0;
                if (!asked || language != askedLanguage) {
                    asked = true;
                    askedLanguage = language;
                    const std::string& name = languages.empty() ? std::string() : languages[language];
                    const BreakPatterns* dictionary = patterns.forLanguage(name);
                    if (!dictionary) {
                        noDictionary[language] = true;
                        answer.reset();
                    } else {
                        answer = dictionary->allowsBreak(letters[i], mark);
                    }
                }
                if (answer && !*answer)
                    rec.review |= review::kSuspect;
            }
            all |= rec.review;
        });
        flagged[i] = (all & review::kAllFlags) != 0;
    }
    markLadders(places, settings.ladderLines, flagged);
    result.flaggedWords = static_cast<int>(std::count(flagged.begin(), flagged.end(), true));
    for (size_t l = 0; l < noDictionary.size(); ++l) {
        if (!noDictionary[l])
            continue;
        const std::string& name = l < languages.size() ? languages[l] : std::string();
        if (std::find(result.withoutDictionary.begin(), result.withoutDictionary.end(), name) ==
            result.withoutDictionary.end())
            result.withoutDictionary.push_back(name);
    }
    return result;
}

uint8_t EntryFlags(const TMyStringList& list, int index) {
    uint8_t flags = 0;
    forEachRecord(list, index, [&flags](const hyphenrec& rec) { flags |= rec.review; });
    return flags;
}

void writeReviewText(const TMyStringList& list, Utf16Output& out) {
    for (int i = 0; i < list.count(); ++i) {
        const std::u16string& word = list.word(i);
        forEachRecord(list, i, [&](const hyphenrec& rec) {
            if (!(rec.review & review::kAllFlags))
                return;
            const std::u16string location = PerPageLocation(rec);
            const std::string flags = ReviewFlagNames(rec.review);
            char16_t* p = out.room(location.size() + word.size() + flags.size() + 4);
            p = std::copy(location.begin(), location.end(), p);
            *p++ = u'\t';
            p = std::copy(word.begin(), word.end(), p);
            *p++ = u'\t';
            p = std::copy(flags.begin(), flags.end(), p);
            *p++ = u'\r';
            *p++ = u'\n';
            out.commit(p);
        });
    }
}

std::string ReviewFlagNames(uint8_t flags) {
    static constexpr std::pair<uint8_t, const char*> kNames[] = {
        {review::kSuspect, "suspect"}, {review::kShort, "short"},        {review::kLadder, "ladder"},
        {review::kPageEnd, "page-end"}, {review::kFrameEnd, "frame-end"}, {review::kVaries, "varies"},
    };
    std::string text;
    for (const auto& [flag, name] : kNames) {
        if (!(flags & flag))
            continue;
        if (!text.empty())
            text += ',';
        text += name;
    }
    return text;
}

} // namespace core
