#pragma once

#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "core/word_list.h"

class Utf16Output;

// The accepted words: breaks the proofreader removed from the list once, kept in a file beside
// the list files so that later checks leave them out.

inline constexpr const char* kAcceptedFileName = "hyphs_accepted.txt";

/// What reading an accepted-words file gave.
struct AcceptedRead {
    enum class Status { Missing, Read, Unreadable };
    Status status = Status::Missing;
    std::vector<std::u16string> words; ///< as the file holds them
    std::string fault;                 ///< why it is unreadable
};

namespace core {

/// The word as it is compared: lowercase, the break marked "!" whichever mark it has, so that
/// the same letters broken at the same place match.
std::u16string AcceptedKey(std::u16string_view word);

/// Reads an accepted-words file: UTF-16LE with byte-order mark, one word with its break mark
/// per line. A file that is not that (another encoding, a line that is not one word with one
/// break) is unreadable as a whole, with the first fault. Never throws.
AcceptedRead ReadAcceptedWords(const std::string& path);

/// The words lowercased, one per key, sorted: what the file is written from.
std::vector<std::u16string> MergeAcceptedWords(const std::vector<std::u16string>& held,
                                               const std::vector<std::u16string>& added);

/// One word per line, after the byte-order mark.
void writeAcceptedText(const std::vector<std::u16string>& words, Utf16Output& out);

/// Moves the entries whose word is accepted (by AcceptedKey) out of the list into `hidden`, in
/// list order. Returns how many entries moved.
int LeaveOutAccepted(TMyStringList& list, const std::unordered_set<std::u16string>& acceptedKeys,
                     std::vector<DeletedEntry>& hidden);

} // namespace core
