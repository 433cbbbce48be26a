#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class AnsiTable;
class TMyStringList;
namespace core {
class MergeAhead;
}

/// A set of 8-bit character values (values in the ANSI code page), tested in constant time.
class AnsiCharSet final {
public:
    constexpr AnsiCharSet(std::initializer_list<uint8_t> values) {
        for (uint8_t v : values)
            m_bits[v >> 6] |= uint64_t{1} << (v & 63);
    }
    constexpr bool contains(uint8_t value) const { return (m_bits[value >> 6] >> (value & 63)) & 1; }
    constexpr int size() const {
        int n = 0;
        for (int v = 0; v < 256; ++v)
            n += contains(static_cast<uint8_t>(v)) ? 1 : 0;
        return n;
    }

private:
    std::array<uint64_t, 4> m_bits{};
};

namespace core {

/// A line whose last character is one of these does not end in a break; trailing characters
/// of these values are removed from the second part of a word.
extern const AnsiCharSet WordEndChars;
/// Leading characters of these values are removed from the first part of a word.
extern const AnsiCharSet WordStartChars;

} // namespace core

/// The state of the line-end analysis during one check. The check sets the context numbers
/// around each line sequence; `AnalyseLine` keeps the pending break and the footnote
/// references. Numbers count from 1; -1 means "not in one".
struct LineContext {
    /// Uses the `CharToAnsi` table of the code page; throws as ansiTableFor does.
    explicit LineContext(int ansiCodePage = 1252);

    int32_t story = -1;
    int32_t document = -1; ///< the occurrence's bookdoc: -1 when the check covers one document
    int32_t table = -1;
    int32_t cell = -1;
    int32_t footnote = -1;
    /// For each footnote reference marker met, in text order, the index of its line.
    std::vector<int32_t> FootnoteRefLines;
    std::u16string PendingPart; ///< first part of the broken word, waiting for the next line
    bool PendingBreak = false;
    bool SoftBreak = false;     ///< the pending break is at a discretionary hyphen
    bool discretionary = false; ///< the option "Discretionary hyphens"
    uint8_t language = 0;       ///< the occurrence's language, for the review
    /// `CharToAnsi` of the current `AnsiCodePage`; never null.
    const AnsiTable* ansi;
    /// Room for the cleaned copy of a line, kept so that its memory serves the next line too.
    std::u16string cleanedLine;
    /// When set, an occurrence whose word the merge can place already goes to its entry
    /// (MergeAhead::absorb) instead of an entry of its own.
    core::MergeAhead* mergeAhead = nullptr;
    /// Room for the word of a break, for the same reason.
    std::u16string word;
};

namespace core {

/// Analyses line `index` of a line sequence: completes a pending break with the line's first
/// word (appending one entry with one occurrence to wordList), then, unless `final`, starts a
/// new break when the line ends inside a word. `final` marks the last line of a cell or a
/// footnote. Throws ListError for an index outside lineList, and for a break in a footnote
/// that has no recorded reference marker; the pending break is dropped and nothing is added.
void AnalyseLine(std::span<const std::u16string> lineList, int index, bool final, LineContext& context,
                 TMyStringList& wordList);
void AnalyseLine(std::span<const std::u16string_view> lineList, int index, bool final, LineContext& context,
                 TMyStringList& wordList);

/// Analyses every line of a cell or a footnote: its last line only completes a pending break.
void AnalyseSequence(std::span<const std::u16string_view> lines, LineContext& context, TMyStringList& wordList);

/// Drops the break waiting for its second part, as a story's end does: the first line of a
/// cell or a footnote belongs to other text.
void DiscardPendingBreak(LineContext& context);

/// The text without its leading characters whose value is in `WordStartChars`: a view into text.
std::u16string_view CleanWordStart(std::u16string_view text, const AnsiTable& ansi);

/// The second part of a word as it is recorded, a view into text: cut before the first hyphen,
/// trailing characters whose value is in `WordEndChars` removed, then a final ’s removed when
/// it is the first ’s in the text.
std::u16string_view CleanWordEnd(std::u16string_view text, const AnsiTable& ansi);

} // namespace core
