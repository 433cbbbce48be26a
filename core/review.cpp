#include "core/review.h"

#include <algorithm>
#include <tuple>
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

void markEntry(TMyStringList& list, int index, uint8_t flag) {
    forEachRecord(list, index, [flag](hyphenrec& rec) { rec.review |= flag; });
}

bool isShort(std::u16string_view word, size_t mark, const review::Settings& settings) {
    const int before = letterCount(word.substr(0, mark));
    const int after = letterCount(word.substr(mark + 1));
    return before < settings.minPartLetters || after < settings.minPartLetters ||
           before + after < settings.minWordLetters;
}

/// Runs of consecutive lines of one story, cell or footnote that end in a break.
void markLadders(TMyStringList& list, int ladderLines) {
    std::vector<hyphenrec*> records;
    for (int i = 0; i < list.count(); ++i)
        forEachRecord(list, i, [&records](hyphenrec& rec) { records.push_back(&rec); });
    const auto sequenceOf = [](const hyphenrec* r) {
        return std::tie(r->bookdoc, r->story, r->footnote, r->table, r->cell);
    };
    std::sort(records.begin(), records.end(), [&](const hyphenrec* a, const hyphenrec* b) {
        return std::tuple_cat(sequenceOf(a), std::tie(a->line)) < std::tuple_cat(sequenceOf(b), std::tie(b->line));
    });
    size_t runStart = 0;
    for (size_t i = 1; i <= records.size(); ++i) {
        const bool continues = i < records.size() && sequenceOf(records[i]) == sequenceOf(records[i - 1]) &&
                               records[i]->line == records[i - 1]->line + 1;
        if (continues)
            continue;
        if (i - runStart >= static_cast<size_t>(std::max(ladderLines, 1)))
            for (size_t k = runStart; k < i; ++k)
                records[k]->review |= review::kLadder;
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
    for (int i = 0; i < count; ++i)
        forEachRecord(list, i, [](hyphenrec& rec) { rec.review &= kFromCheck; });

    // Each distinct word once: its letters without the mark, and where the mark stands.
    struct Placement {
        size_t mark;
        bool varies;
    };
    std::unordered_map<std::u16string, Placement> placements;
    placements.reserve(static_cast<size_t>(count));
    std::vector<std::u16string> letters(static_cast<size_t>(count));
    std::vector<size_t> marks(static_cast<size_t>(count), std::u16string::npos);
    std::vector<bool> noDictionary(languages.empty() ? 1 : languages.size(), false);

    for (int i = 0; i < count; ++i) {
        const std::u16string lower = LowercaseWord(list.word(i));
        const size_t mark = BreakMarkOf(lower);
        if (mark == std::u16string::npos)
            continue;
        marks[static_cast<size_t>(i)] = mark;
        std::u16string& key = letters[static_cast<size_t>(i)];
        key = lower;
        key.erase(mark, 1);

        if (isShort(lower, mark, settings))
            markEntry(list, i, review::kShort);

        const auto [it, fresh] = placements.try_emplace(key, Placement{mark, false});
        if (!fresh && it->second.mark != mark)
            it->second.varies = true;

        // One answer per language of the word's occurrences.
        uint8_t askedLanguage = 0;
        std::optional<bool> answer;
        bool asked = false;
        forEachRecord(list, i, [&](hyphenrec& rec) {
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
                    answer = dictionary->allowsBreak(key, mark);
                }
            }
            if (answer && !*answer)
                rec.review |= review::kSuspect;
        });
    }
    for (int i = 0; i < count; ++i) {
        if (marks[static_cast<size_t>(i)] == std::u16string::npos)
            continue;
        if (placements.find(letters[static_cast<size_t>(i)])->second.varies)
            markEntry(list, i, review::kVaries);
    }
    markLadders(list, settings.ladderLines);

    for (int i = 0; i < count; ++i)
        if (EntryFlags(list, i) & review::kAllFlags)
            ++result.flaggedWords;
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
