#include "core/line_analysis.h"

#include <algorithm>
#include <memory>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/ansi_codepage.h"
#include "core/hyphenrec.h"
#include "core/list_error.h"
#include "core/ordering.h"
#include "core/treclist.h"
#include "core/word_list.h"

namespace core {

constexpr AnsiCharSet WordEndChars{
    10,  13,  32,                                  // line feed, carriage return, space
    33,  41,  42,  44,  45,  46,  47,              // ! ) * , - . /
    48,  49,  50,  51,  52,  53,  54,  55, 56, 57, // digits
    58,  59,  63,  93,  125,                       // : ; ? ] }
    133, 134, 135, 139,                            // … † ‡ ‹
    145, 146, 147, 148, 149, 150, 151,             // ‘ ’ “ ” • – —
    153, 155, 161,                                 // ™ › ¡
    169, 170, 171, 173, 174, 176,                  // © ª « soft hyphen ® °
    182, 186, 187, 191,                            // ¶ º » ¿
};

constexpr AnsiCharSet WordStartChars{
    7,                                // BEL
    34,  39,  40,  44,  45,  46,  47, // " ' ( , - . /
    58,  59,  63,  91,  96,  123,     // : ; ? [ ` {
    134, 135, 139,                    // † ‡ ‹
    145, 147, 149, 150, 151,          // ‘ “ • – —
    153, 155, 161,                    // ™ › ¡
    169, 170, 171, 174,               // © ª « ®
    182, 186, 187, 191,               // ¶ º » ¿
};

static_assert(WordEndChars.size() == 49 && WordStartChars.size() == 33);

namespace {

constexpr char16_t kSpace = u' ';
constexpr char16_t kHyphen = u'-';
constexpr char16_t kSlash = u'/';
constexpr char16_t kTab = u'\t';
constexpr char16_t kDiscretionaryHyphen = 0x00AD;
constexpr char16_t kFootnoteMarker = 0x0004;
constexpr char16_t kApostrophe = 0x2019;
constexpr char16_t kAutomaticMark = u'!';
constexpr char16_t kDiscretionaryMark = u'-';

// What cleaning does to one character: keep it, drop it, or put another in its place.
constexpr char16_t kKeep = 0;
constexpr char16_t kDrop = 0xFFFF;

// The replacement rules of the cleaning step. None of them produces a character that another
// rule acts on, so applying them all in one pass gives what applying them one after another does.
constexpr char16_t cleaningOf(char16_t c) {
    switch (c) {
    case 0xFEFF: // zero width no-break space
    case 0xFFFC: // object replacement character (anchored objects)
    case 0x0016:
    case kFootnoteMarker:
        return kDrop;
    case 0x2002: // en space
    case 0x2003: // em space
    case 0x2009: // thin space
    case 0x200A: // hair space
    case 0x00A0: // no-break space
        return kSpace;
    case 0x05BE: // Hebrew maqaf
        return kHyphen;
    default:
        return kKeep;
    }
}

// Every character the rules act on lies below U+0017 or at U+00A0 and above; ordinary text
// mostly does not, so this test rejects it with two comparisons.
constexpr bool mayNeedCleaning(char16_t c) {
    return c < 0x17 || c >= 0xA0;
}

#if defined(__SSE2__)
// Lanes of 8 characters that some cleaning rule acts on: 0xFFFF in a lane that does.
__m128i cleaningLanes(const char16_t* block) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block));
    const auto is = [v](int c) { return _mm_cmpeq_epi16(v, _mm_set1_epi16(static_cast<short>(c))); };
    return _mm_or_si128(
        _mm_or_si128(_mm_or_si128(is(0x0004), is(0x0016)), _mm_or_si128(is(0x00A0), is(0x05BE))),
        _mm_or_si128(_mm_or_si128(_mm_or_si128(is(0x2002), is(0x2003)), _mm_or_si128(is(0x2009), is(0x200A))),
                     _mm_or_si128(is(0xFEFF), is(0xFFFC))));
}

// Lanes of 8 characters that mayNeedCleaning lets through (and U+009F): in two steps, since
// SSE2 compares 16-bit lanes as signed.
__m128i mayNeedCleaningLanes(const char16_t* block) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block));
    const __m128i zero = _mm_setzero_si128();
    const __m128i low = _mm_cmpeq_epi16(_mm_subs_epu16(v, _mm_set1_epi16(0x16)), zero);
    const __m128i high = _mm_cmpeq_epi16(_mm_subs_epu16(_mm_set1_epi16(0x9F), v), zero);
    return _mm_or_si128(low, high);
}

// Of 16 characters, one bit each (bit k for character k) for those that cleaning changes.
unsigned cleaningMask16(const char16_t* block) {
    // Packing with saturation keeps 0xFFFF lanes at 0xFF and 0 lanes at 0. Most blocks of
    // ordinary text hold no character the rules could act on, which a quicker test tells.
    if (_mm_movemask_epi8(_mm_packs_epi16(mayNeedCleaningLanes(block), mayNeedCleaningLanes(block + 8))) == 0)
        return 0;
    return static_cast<unsigned>(
        _mm_movemask_epi8(_mm_packs_epi16(cleaningLanes(block), cleaningLanes(block + 8))));
}
#endif

// Index of the first character that cleaning changes; the line's size when there is none.
size_t firstToClean(std::u16string_view line) {
    size_t i = 0;
#if defined(__SSE2__)
    // Whole blocks of 16, the last one overlapping its predecessor.
    constexpr size_t kBlock = 16;
    if (line.size() >= kBlock) {
        for (;; i += kBlock) {
            if (i + kBlock > line.size())
                i = line.size() - kBlock;
            if (const unsigned mask = cleaningMask16(line.data() + i))
                return i + static_cast<size_t>(__builtin_ctz(mask));
            if (i + kBlock == line.size())
                return line.size();
        }
    }
#endif
    for (; i < line.size(); ++i) {
        if (mayNeedCleaning(line[i]) && cleaningOf(line[i]) != kKeep)
            return i;
    }
    return line.size();
}

// The cleaned line: the line itself when no rule applies to it, else a copy in buffer, made
// of the unchanged stretches between the characters that the rules act on.
// Records the line's footnote reference markers.
std::u16string_view cleanLine(std::u16string_view line, int index, std::u16string& buffer,
                              std::vector<int32_t>& footnoteRefLines) {
    size_t at = firstToClean(line);
    if (at == line.size())
        return line;
    buffer.clear();
    buffer.reserve(line.size());
    size_t from = 0;
    while (at < line.size()) {
        buffer.append(line.substr(from, at - from));
        const char16_t c = line[at];
        const char16_t cleaning = cleaningOf(c);
        if (cleaning != kDrop)
            buffer.push_back(cleaning);
        else if (c == kFootnoteMarker)
            footnoteRefLines.push_back(index);
        from = at + 1;
        at = from + firstToClean(line.substr(from));
    }
    buffer.append(line.substr(from));
    return buffer;
}

std::u16string_view trimControlsAndSpaces(std::u16string_view text) {
    while (!text.empty() && text.front() <= kSpace)
        text.remove_prefix(1);
    while (!text.empty() && text.back() <= kSpace)
        text.remove_suffix(1);
    return text;
}

// The last word of a line: what follows the last space, hyphen, slash or tab.
std::u16string_view lastWord(std::u16string_view line) {
    size_t start = line.size();
    while (start > 0) {
        const char16_t c = line[start - 1];
        if (c == kSpace || c == kHyphen || c == kSlash || c == kTab)
            break;
        --start;
    }
    return line.substr(start);
}

// Appends the word made of the pending part and secondPart, with its one occurrence.
void recordBreak(std::u16string_view secondPart, int index, LineContext& context, TMyStringList& wordList) {
    auto rec = std::make_unique<hyphenrec>();
    if (context.footnote != -1) {
        const auto& refLines = context.FootnoteRefLines;
        if (context.footnote < 1 || static_cast<size_t>(context.footnote) > refLines.size()) {
            DiscardPendingBreak(context);
            throw ListError(context.footnote - 1);
        }
        rec->footnote = context.footnote;
        rec->pageline = refLines[context.footnote - 1];
    } else if (context.cell != -1) {
        rec->table = context.table;
        rec->cell = context.cell;
    }
    rec->story = context.story;
    rec->line = index;
    rec->bookdoc = context.document;
    rec->language = context.language;

    std::u16string& word = context.word;
    word.assign(context.PendingPart);
    word.push_back(context.SoftBreak ? kDiscretionaryMark : kAutomaticMark);
    word.append(secondPart);
    if (context.mergeAhead && context.mergeAhead->absorb(wordList, word, rec))
        return;

    auto occurrences = std::make_unique<Treclist>();
    occurrences->add(std::move(rec));
    // Sized exactly: the entry may stay until the end of the check.
    wordList.add(std::u16string(word), std::move(occurrences));
}

void analyse(std::u16string_view rawLine, int index, bool final, LineContext& context,
             TMyStringList& wordList) {
    if (final && !context.PendingBreak)
        return;
    const AnsiTable& ansi = *context.ansi;
    std::u16string_view line = cleanLine(rawLine, index, context.cleanedLine, context.FootnoteRefLines);

    if (context.PendingBreak) {
        std::u16string_view secondPart = line.substr(0, line.find(kSpace));
        secondPart = CleanWordEnd(trimControlsAndSpaces(secondPart), ansi);
        if (!secondPart.empty())
            recordBreak(secondPart, index, context, wordList);
        DiscardPendingBreak(context);
        if (final)
            return;
    }

    // Only a line that starts a break keeps the discretionary mark for it: a mark left over
    // from a line that did not end in a break would label a later automatic break.
    context.SoftBreak = false;
    bool soft = false;
    if (context.discretionary && !line.empty() && line.back() == kDiscretionaryHyphen) {
        line.remove_suffix(1);
        soft = true;
    }
    if (line.empty() || WordEndChars.contains(ansi.CharToAnsi(line.back())))
        return;
    const std::u16string_view firstPart = CleanWordStart(lastWord(line), ansi);
    if (firstPart.empty())
        return;
    context.PendingPart.assign(firstPart);
    context.PendingBreak = true;
    context.SoftBreak = soft;
}

template <typename Line>
void analyseAt(std::span<const Line> lineList, int index, bool final, LineContext& context,
               TMyStringList& wordList) {
    if (index < 0 || static_cast<size_t>(index) >= lineList.size())
        throw ListError(index);
    // The lines are analysed in order: let the next one travel into the cache meanwhile.
    if (static_cast<size_t>(index) + 1 < lineList.size())
        __builtin_prefetch(lineList[index + 1].data());
    analyse(lineList[index], index, final, context, wordList);
}

} // namespace

} // namespace core

LineContext::LineContext(int ansiCodePage) : ansi(&core::ansiTableFor(ansiCodePage)) {}

namespace core {


void AnalyseLine(std::span<const std::u16string> lineList, int index, bool final, LineContext& context,
                 TMyStringList& wordList) {
    analyseAt(lineList, index, final, context, wordList);
}

void AnalyseLine(std::span<const std::u16string_view> lineList, int index, bool final, LineContext& context,
                 TMyStringList& wordList) {
    analyseAt(lineList, index, final, context, wordList);
}

void AnalyseSequence(std::span<const std::u16string_view> lines, LineContext& context, TMyStringList& wordList) {
    for (size_t i = 0; i < lines.size(); ++i)
        analyseAt(lines, static_cast<int>(i), i + 1 == lines.size(), context, wordList);
}

void DiscardPendingBreak(LineContext& context) {
    context.PendingPart.clear();
    context.PendingBreak = false;
    context.SoftBreak = false;
}

std::u16string_view CleanWordStart(std::u16string_view text, const AnsiTable& ansi) {
    while (!text.empty() && WordStartChars.contains(ansi.CharToAnsi(text.front())))
        text.remove_prefix(1);
    return text;
}

std::u16string_view CleanWordEnd(std::u16string_view text, const AnsiTable& ansi) {
    text = text.substr(0, text.find(kHyphen));
    while (!text.empty() && WordEndChars.contains(ansi.CharToAnsi(text.back())))
        text.remove_suffix(1);
    constexpr char16_t kPossessive[] = {kApostrophe, u's'};
    const size_t possessive = text.find(std::u16string_view(kPossessive, 2));
    if (possessive != std::u16string_view::npos && possessive + 2 == text.size())
        text.remove_suffix(2);
    return text;
}

} // namespace core
