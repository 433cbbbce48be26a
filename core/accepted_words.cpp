/*
 * Reads, merges and writes accepted words, and takes the matching entries out of a word list.
 * Reading is all or nothing: one bad line empties the words and gives the fault. AcceptedKey
 * decides what counts as the same word both in the merge and in LeaveOutAccepted, so the set
 * passed to the latter must hold keys made by it, not words as read.
 */
#include "core/accepted_words.h"

#include <algorithm>
#include <filesystem>
#include <map>

#include "core/collation.h"
#include "core/file_bytes.h"
#include "core/letters.h"
#include "core/list_file_output.h"
#include "core/review.h"

namespace {

// Counted in UTF-16 units, so a letter stored as a surrogate pair takes two.
constexpr size_t kLongestWord = 256;

/// Whether the unit at `index` is a letter, or the high or low half of one.
bool isLetterAt(std::u16string_view text, size_t index) {
    return core::IsLetter(core::CodePointAt(text, index));
}

/// Why a line is not one word with its break, empty when it is one.
std::string lineFault(std::u16string_view line) {
    if (line.size() > kLongestWord)
        return "is too long for a word";
    for (size_t i = 0; i < line.size(); ++i) {
        const char16_t c = line[i];
        // The first test covers the space and every control character below it; 0xFEFF is a
        // byte-order mark inside the text.
        if (c <= u' ' || c == 0x7F || c == 0xFEFF)
            return "holds a space or a control character";
        if (c >= 0xD800 && c <= 0xDBFF) {
            if (i + 1 >= line.size() || line[i + 1] < 0xDC00 || line[i + 1] > 0xDFFF)
                return "is not valid UTF-16";
            // Steps over the low half, which the next round would otherwise report as a lone
            // surrogate.
            ++i;
        } else if (c >= 0xDC00 && c <= 0xDFFF) {
            return "is not valid UTF-16";
        }
    }
    // A letter on each side of the mark: a record line or a list of numbers has none.
    const size_t mark = core::BreakMarkOf(line);
    // The tests for a missing mark and for one at either end come first, so that mark - 1 and mark
    // + 1 are inside the line when they are read.
    if (mark == std::u16string_view::npos || mark == 0 || mark + 1 == line.size() ||
        !isLetterAt(line, mark - 1) || !isLetterAt(line, mark + 1))
        return "is not a word with its break mark";
    return {};
}

} // namespace

namespace core {

std::u16string AcceptedKey(std::u16string_view word) {
    // The mark is looked for in the lowercased text, so its index fits the string that is changed.
    // A word without a mark is keyed by its lowercase form alone.
    std::u16string key = LowercaseWord(word);
    const size_t mark = BreakMarkOf(key);
    if (mark != std::u16string::npos)
        key[mark] = u'!';
    return key;
}

AcceptedRead ReadAcceptedWords(const std::string& path) {
    AcceptedRead result;
    std::error_code error;
    if (!std::filesystem::exists(path, error))
        return result;
    // Set ahead of the checks, so each early return below reports a failure; only reaching the end
    // of the text changes it to Read.
    result.status = AcceptedRead::Status::Unreadable;
    FileBytes file;
    try {
        if (!readWholeFile(path, file)) {
            result.fault = "it cannot be read";
            return result;
        }
    } catch (const std::bad_alloc&) {
        result.fault = "it is too large";
        return result;
    }
    const std::string_view bytes = file.bytes();
    // The size test comes first because it guards the two byte reads. A file of just the
    // byte-order mark passes and gives no words.
    if (bytes.size() < 2 || bytes[0] != '\xFF' || bytes[1] != '\xFE' || bytes.size() % 2 != 0) {
        result.fault = "it is not UTF-16 text with a byte-order mark";
        return result;
    }
    std::u16string text;
    text.reserve(bytes.size() / 2 - 1);
    // The low byte comes first. Without the unsigned casts a byte such as 0xE9 would be
    // sign-extended and set the high bits too.
    for (size_t i = 2; i < bytes.size(); i += 2)
        text += static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                      (static_cast<unsigned char>(bytes[i + 1]) << 8));
    size_t start = 0;
    int lineNumber = 0;
    while (start < text.size()) {
        size_t end = text.find_first_of(u"\r\n", start);
        if (end == std::u16string::npos)
            end = text.size();
        // Blank lines are counted though skipped, so the fault names the line an editor shows.
        ++lineNumber;
        const std::u16string_view line(text.data() + start, end - start);
        if (!line.empty()) {
            const std::string fault = lineFault(line);
            if (!fault.empty()) {
                result.words.clear();
                result.fault = "line " + std::to_string(lineNumber) + " " + fault;
                return result;
            }
            result.words.emplace_back(line);
        }
        start = end;
        if (start < text.size() && text[start] == u'\r')
            ++start;
        if (start < text.size() && text[start] == u'\n')
            ++start;
    }
    result.status = AcceptedRead::Status::Read;
    return result;
}

std::vector<std::u16string> MergeAcceptedWords(const std::vector<std::u16string>& held,
                                               const std::vector<std::u16string>& added) {
    std::map<std::u16string, std::u16string> byKey;
    // The held words go in first and try_emplace keeps what is there, so a held word wins over an
    // added one with the same key. The map's order makes the result sorted by key.
    for (const auto* words : {&held, &added})
        for (const std::u16string& word : *words)
            byKey.try_emplace(AcceptedKey(word), LowercaseWord(word));
    std::vector<std::u16string> merged;
    merged.reserve(byKey.size());
    for (auto& [key, word] : byKey)
        merged.push_back(std::move(word));
    return merged;
}

void writeAcceptedText(const std::vector<std::u16string>& words, Utf16Output& out) {
    for (const std::u16string& word : words) {
        char16_t* p = std::copy(word.begin(), word.end(), out.room(word.size() + 2));
        *p++ = u'\r';
        *p++ = u'\n';
        out.commit(p);
    }
}

int LeaveOutAccepted(TMyStringList& list, const std::unordered_set<std::u16string>& acceptedKeys,
                     std::vector<DeletedEntry>& hidden) {
    if (acceptedKeys.empty())
        return 0;
    std::vector<int> kept;
    std::vector<int> left;
    for (int i = 0; i < list.count(); ++i)
        (acceptedKeys.count(AcceptedKey(list.word(i))) ? left : kept).push_back(i);
    if (left.empty())
        return 0;
    // Accepted entries go behind the kept ones, so each removal takes the last entry. If entries 1
    // and 3 of four are accepted, the order is 0, 2, 1, 3 and removal stops at index 2.
    std::vector<int> order = kept;
    order.insert(order.end(), left.begin(), left.end());
    list.reorder(order);
    const int firstLeft = static_cast<int>(kept.size());
    const size_t before = hidden.size();
    for (int i = list.count() - 1; i >= firstLeft; --i) {
        // The word and its occurrences are taken before the entry is removed.
        hidden.push_back({list.word(i), list.takeOccurrences(i)});
        list.remove(i);
    }
    // The loop ran backwards, so the new part is turned round to list order; what hidden held
    // before the call stays in place.
    std::reverse(hidden.begin() + static_cast<std::ptrdiff_t>(before), hidden.end());
    return static_cast<int>(left.size());
}

} // namespace core
