#pragma once

#include <string>
#include <vector>

#include "core/review.h"
#include "core/word_list.h"

/// The review of the list ("Review breaks"): whether it is on, and what it keeps from one
/// command to the next.
struct ReviewState {
    bool on = false;
    review::Settings settings;
    /// The dictionary name of each record language (hyphenrec::language): 0 is the locale's
    /// language, the others are added by a check as it meets the stories' languages.
    std::vector<std::string> languages{std::string()};
    /// Where the accepted words are read from; empty: the accepted file in DefaultFolder.
    std::string acceptedFile;
    /// The words removed from the list shown (and not brought back): accepted at the next save.
    /// Kept apart from the undo history, which forgets.
    std::vector<std::u16string> removedWords;
    /// The accepted words left out of the list shown, with their occurrences.
    std::vector<DeletedEntry> hiddenAccepted;
    /// What the status line adds after the counts of a list shown ("; 3 flagged").
    std::string status;
};
