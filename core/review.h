#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class BreakPatternShelf;
class TMyStringList;
class Utf16Output;

inline constexpr const char* kReviewFileName = "hyphs_review.txt";

// The review of a list: marks on each occurrence (hyphenrec::review) that point the proofreader
// at the breaks that need a look.

namespace review {

constexpr uint8_t kSuspect = 1;   ///< the language's patterns allow no break there
constexpr uint8_t kShort = 2;     ///< a short part or a short word
constexpr uint8_t kLadder = 4;    ///< one of several consecutive lines that end in a break
constexpr uint8_t kPageEnd = 8;   ///< the first part is the last line of a page
constexpr uint8_t kFrameEnd = 16; ///< the first part is the last line of a frame, not of a page
constexpr uint8_t kVaries = 32;   ///< the same word is broken at other places too
/// All flags, in the order they are written.
constexpr uint8_t kAllFlags = kSuspect | kShort | kLadder | kPageEnd | kFrameEnd | kVaries;
/// Not a flag: the word is an accepted one, brought back to be seen.
constexpr uint8_t kAccepted = 64;

/// Where the review draws its lines. The defaults are InDesign's own hyphenation limits.
struct Settings {
    int minPartLetters = 2; ///< fewer letters before or after the break: short
    int minWordLetters = 5; ///< a word of fewer letters: short
    int ladderLines = 3;    ///< this many consecutive lines ending in a break: a ladder
};

/// What a review found.
struct Result {
    int flaggedWords = 0;
    /// The languages of the list that have no dictionary (their breaks are never suspect).
    std::vector<std::string> withoutDictionary;
};

} // namespace review

namespace core {

/// Sets the flags of every occurrence in the list. The page and frame marks come from the
/// check's page pass and are kept; the others are worked out anew. `languages[i]` is the
/// dictionary name of the occurrences whose language is i (an index past the end counts as 0;
/// an empty name has no dictionary).
review::Result ReviewBreaks(TMyStringList& list, const review::Settings& settings,
                            const std::vector<std::string>& languages, BreakPatternShelf& patterns);

/// The flags of all occurrences of entry `index`.
uint8_t EntryFlags(const TMyStringList& list, int index);

/// The flags as text, comma-separated in the order suspect,short,ladder,page-end,frame-end,varies.
std::string ReviewFlagNames(uint8_t flags);

/// One line per flagged occurrence, in list order: its location as the per-page report writes
/// it, a TAB, the word, a TAB, its flags.
void writeReviewText(const TMyStringList& list, Utf16Output& out);

/// Where the break mark ("!" or "-", the first of either) stands in a word; npos when none.
size_t BreakMarkOf(std::u16string_view word);

} // namespace core
