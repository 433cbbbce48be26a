#include "core/review.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <queue>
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
    static uint64_t documentOf(const hyphenrec& r) { return pack(r.bookdoc, r.story); }
    LinePlace(hyphenrec& r, uint32_t index)
        : document(documentOf(r)), inner(pack(r.footnote, r.table)), cellLine(pack(r.cell, r.line)), rec(&r),
          entry(index) {}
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

/// The review of one list: the flags that belong to a word, then each occurrence's.
class Reviewer final {
public:
    Reviewer(TMyStringList& list, const review::Settings& settings, const std::vector<std::string>& languages,
             BreakPatternShelf& patterns);

    /// Visits the records one story after the other, in the order the check found them, so that
    /// neighbouring lines are met together and memory is read in the order it was filled.
    /// False, with the work undone, when an entry's occurrences are not in that order (a
    /// loaded work file may hold them in any) or the entries hold about one each.
    bool reviewInCheckOrder();
    /// The same for occurrences in any order: every record gathered and sorted.
    void reviewInListOrder();
    review::Result result() const;

private:
    /// Sets the record's flags but the ladder's.
    void reviewRecord(hyphenrec& rec, uint32_t entry);
    /// Marks the runs of consecutive lines of one story, cell or footnote that end in a break.
    void markLadders(std::vector<LinePlace>& places);
    /// The same for the places of one story (and its cells and footnotes).
    void markStoryLadders(std::vector<LinePlace>& places);
    void markRun(LinePlace* const* run, size_t length);

    struct EntryReview {
        size_t mark = std::u16string::npos; ///< where the break stood in the word
        uint8_t flags = 0;                  ///< those of every occurrence: short, varies
        bool asked = false;                 ///< whether `answer` is that of `askedLanguage`
        uint8_t askedLanguage = 0;
        std::optional<bool> answer;
    };

    TMyStringList& m_list;
    const review::Settings& m_settings;
    const std::vector<std::string>& m_languages;
    BreakPatternShelf& m_patterns;
    std::vector<std::u16string> m_letters; ///< each word lowercased, without its mark
    std::vector<EntryReview> m_entries;
    std::vector<bool> m_noDictionary;
    std::vector<bool> m_flagged;
    size_t m_recordCount = 0;
    std::vector<LinePlace*> m_byLine;   ///< a story's places by line
    std::vector<LinePlace> m_elsewhere; ///< a story's places in cells and footnotes
};

Reviewer::Reviewer(TMyStringList& list, const review::Settings& settings,
                   const std::vector<std::string>& languages, BreakPatternShelf& patterns)
    : m_list(list), m_settings(settings), m_languages(languages), m_patterns(patterns),
      m_letters(static_cast<size_t>(list.count())), m_entries(static_cast<size_t>(list.count())),
      m_noDictionary(languages.empty() ? 1 : languages.size(), false),
      m_flagged(static_cast<size_t>(list.count()), false) {
    // Each distinct word once: where its mark stands, and whether elsewhere too. The keys point
    // into `m_letters`, which is never resized.
    struct Placement {
        size_t mark;
        bool varies;
    };
    const size_t entries = m_entries.size();
    std::unordered_map<std::u16string_view, Placement> placements;
    placements.reserve(entries);
    std::vector<const Placement*> placementOf(entries, nullptr);
    for (size_t i = 0; i < entries; ++i) {
        if (const Treclist* occurrences = list.occurrences(static_cast<int>(i)))
            m_recordCount += static_cast<size_t>(occurrences->count());
        std::u16string& key = m_letters[i];
        key = core::LowercaseWord(list.word(static_cast<int>(i)));
        const size_t mark = core::BreakMarkOf(key);
        m_entries[i].mark = mark;
        if (mark == std::u16string::npos)
            continue;
        key.erase(mark, 1);
        const auto [it, fresh] = placements.try_emplace(key, Placement{mark, false});
        if (!fresh && it->second.mark != mark)
            it->second.varies = true;
        placementOf[i] = &it->second;
    }
    for (size_t i = 0; i < entries; ++i) {
        EntryReview& entry = m_entries[i];
        if (entry.mark == std::u16string::npos)
            continue;
        if (isShort(m_letters[i], entry.mark, settings))
            entry.flags |= review::kShort;
        if (placementOf[i]->varies)
            entry.flags |= review::kVaries;
    }
}

void Reviewer::reviewRecord(hyphenrec& rec, uint32_t index) {
    EntryReview& entry = m_entries[index];
    rec.review = static_cast<uint8_t>((rec.review & kFromCheck) | entry.flags);
    if (entry.mark != std::u16string::npos) {
        // One answer per language of the word's occurrences.
        const uint8_t language = rec.language < m_languages.size() ? rec.language : 0;
        if (!entry.asked || language != entry.askedLanguage) {
            entry.asked = true;
            entry.askedLanguage = language;
            const std::string& name = m_languages.empty() ? std::string() : m_languages[language];
            const BreakPatterns* dictionary = m_patterns.forLanguage(name);
            if (!dictionary) {
                m_noDictionary[language] = true;
                entry.answer.reset();
            } else {
                entry.answer = dictionary->allowsBreak(m_letters[index], entry.mark);
            }
        }
        if (entry.answer && !*entry.answer)
            rec.review |= review::kSuspect;
    }
    if (rec.review & review::kAllFlags)
        m_flagged[index] = true;
}

void Reviewer::markRun(LinePlace* const* run, size_t length) {
    if (length < static_cast<size_t>(std::max(m_settings.ladderLines, 1)))
        return;
    for (size_t k = 0; k < length; ++k) {
        run[k]->rec->review |= review::kLadder;
        m_flagged[run[k]->entry] = true;
    }
}

void Reviewer::markLadders(std::vector<LinePlace>& places) {
    // The fields copied side by side: sorting pointers to the records would cost a cache miss
    // per comparison.
    std::sort(places.begin(), places.end());
    std::vector<LinePlace*> run;
    for (size_t i = 0; i < places.size(); ++i) {
        if (i > 0 && !places[i].follows(places[i - 1])) {
            markRun(run.data(), run.size());
            run.clear();
        }
        run.push_back(&places[i]);
    }
    markRun(run.data(), run.size());
}

void Reviewer::markStoryLadders(std::vector<LinePlace>& places) {
    // Most places lie in the story's own lines: put in place by their line number, they need
    // no sort. Those of cells and footnotes are sorted.
    const uint64_t storyLines = LinePlace::pack(-1, -1);
    const auto lineOf = [](const LinePlace& place) -> int64_t {
        return static_cast<int32_t>(static_cast<uint32_t>(place.cellLine) ^ 0x80000000u);
    };
    const auto inStoryLines = [&](const LinePlace& place) {
        return place.inner == storyLines && (place.cellLine >> 32) == (storyLines >> 32);
    };
    int64_t first = INT64_MAX;
    int64_t last = INT64_MIN;
    size_t count = 0;
    for (const LinePlace& place : places) {
        if (!inStoryLines(place))
            continue;
        ++count;
        first = std::min(first, lineOf(place));
        last = std::max(last, lineOf(place));
    }
    // Lines far apart are not worth a slot each.
    if (count == 0 || static_cast<uint64_t>(last - first) >= 4 * count + 1024) {
        markLadders(places);
        return;
    }
    m_byLine.assign(static_cast<size_t>(last - first) + 1, nullptr);
    m_elsewhere.clear();
    for (LinePlace& place : places) {
        if (!inStoryLines(place)) {
            m_elsewhere.push_back(place);
            continue;
        }
        LinePlace*& slot = m_byLine[static_cast<size_t>(lineOf(place) - first)];
        if (slot) {
            // Two occurrences on one line: no check makes them, the sort keeps them apart.
            markLadders(places);
            return;
        }
        slot = &place;
    }
    size_t runStart = 0;
    for (size_t i = 0; i <= m_byLine.size(); ++i) {
        if (i < m_byLine.size() && m_byLine[i])
            continue;
        markRun(m_byLine.data() + runStart, i - runStart);
        runStart = i + 1;
    }
    if (!m_elsewhere.empty())
        markLadders(m_elsewhere);
}

bool Reviewer::reviewInCheckOrder() {
    // With about one occurrence per entry (a list in page order) the walk would sort them all
    // one by one, more slowly than a sort of the lot.
    if (m_recordCount < 2 * m_entries.size())
        return false;
    constexpr int kFetchAhead = 8;
    // Each entry's next occurrence, the entries ordered by the story it lies in: a line never
    // follows one of another story, so a story's records are gathered and ordered on their own.
    struct Cursor {
        uint64_t document;
        uint32_t entry;
        int next;
        bool operator>(const Cursor& other) const {
            return document != other.document ? document > other.document : entry > other.entry;
        }
    };
    std::vector<Cursor> heads;
    // Moves to the entry's next record; false when it has none left.
    const auto advance = [this](Cursor& cursor) {
        const Treclist& occurrences = *m_list.occurrences(static_cast<int>(cursor.entry));
        for (; cursor.next < occurrences.count(); ++cursor.next) {
            if (const hyphenrec* rec = occurrences.record(cursor.next)) {
                cursor.document = LinePlace::documentOf(*rec);
                return true;
            }
        }
        return false;
    };
    for (size_t i = 0; i < m_entries.size(); ++i) {
        Cursor cursor{0, static_cast<uint32_t>(i), 0};
        if (m_list.occurrences(static_cast<int>(i)) && advance(cursor))
            heads.push_back(cursor);
    }
    std::priority_queue<Cursor, std::vector<Cursor>, std::greater<>> queue(std::greater<>(),
                                                                           std::move(heads));
    std::vector<LinePlace> places;
    while (!queue.empty()) {
        const uint64_t document = queue.top().document;
        places.clear();
        while (!queue.empty() && queue.top().document == document) {
            Cursor cursor = queue.top();
            queue.pop();
            const Treclist& occurrences = *m_list.occurrences(static_cast<int>(cursor.entry));
            for (; cursor.next < occurrences.count(); ++cursor.next) {
                // The word's records of the next stories, fetched while this one is reviewed.
                if (cursor.next + kFetchAhead < occurrences.count()) {
                    // A record spans two cache lines.
                    const hyphenrec* ahead = *occurrences.slotAddress(cursor.next + kFetchAhead);
                    __builtin_prefetch(ahead);
                    __builtin_prefetch(&ahead->review);
                }
                hyphenrec* rec = occurrences.record(cursor.next);
                if (!rec)
                    continue;
                const uint64_t at = LinePlace::documentOf(*rec);
                if (at != document) {
                    if (at < document) {
                        std::fill(m_flagged.begin(), m_flagged.end(), false);
                        return false;
                    }
                    break;
                }
                reviewRecord(*rec, cursor.entry);
                places.emplace_back(*rec, cursor.entry);
            }
            if (advance(cursor))
                queue.push(cursor);
        }
        markStoryLadders(places);
    }
    return true;
}

void Reviewer::reviewInListOrder() {
    // The records lie scattered in memory: each is visited once here, and once more only when
    // it is part of a ladder.
    std::vector<LinePlace> places;
    places.reserve(m_recordCount);
    for (size_t i = 0; i < m_entries.size(); ++i)
        forEachRecord(m_list, static_cast<int>(i), [&](hyphenrec& rec) {
            reviewRecord(rec, static_cast<uint32_t>(i));
            places.emplace_back(rec, static_cast<uint32_t>(i));
        });
    markLadders(places);
}

review::Result Reviewer::result() const {
    review::Result result;
    result.flaggedWords = static_cast<int>(std::count(m_flagged.begin(), m_flagged.end(), true));
    for (size_t l = 0; l < m_noDictionary.size(); ++l) {
        if (!m_noDictionary[l])
            continue;
        const std::string& name = l < m_languages.size() ? m_languages[l] : std::string();
        if (std::find(result.withoutDictionary.begin(), result.withoutDictionary.end(), name) ==
            result.withoutDictionary.end())
            result.withoutDictionary.push_back(name);
    }
    return result;
}

} // namespace

namespace core {

size_t BreakMarkOf(std::u16string_view word) {
    return word.find_first_of(u"!-");
}

review::Result ReviewBreaks(TMyStringList& list, const review::Settings& settings,
                            const std::vector<std::string>& languages, BreakPatternShelf& patterns) {
    Reviewer reviewer(list, settings, languages, patterns);
    if (!reviewer.reviewInCheckOrder())
        reviewer.reviewInListOrder();
    return reviewer.result();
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
