#pragma once

#include <optional>
#include <string>
#include <vector>

#include "commands/ports.h"
#include "commands/program_state.h"
#include "core/collation.h"
#include "core/ordering.h"

class WindowTitles;

// The checks of InDesign documents as the user starts them, and the merge as every command
// runs it: the state, the window and the texts around the walk below.

namespace commands {

/// What a check reaches outside itself: the program's state, the window and the question
/// box through their ports, and the platform's window titles (null: none are listed).
struct CheckEnvironment {
    ProgramState& state;
    CheckWindowPort& window;
    MessagePort& messages;
    const WindowTitles* titles = nullptr;
};

/// The text the merge shows when a list operation fails.
inline constexpr const char* kMergeErrorText = "Onverwachte fout (interne foutcode 7)";

/// The merge of the list (core's SortAndMerge); a list error is shown through the message
/// port. Returns false when one was shown.
bool SortAndMerge(TMyStringList& list, int& hyphenationCount, const WordCollator& collator,
                  MessagePort& messages);
/// As above on the state's list, with the collation of state.CollationLocale (empty: the
/// environment's).
void SortAndMerge(ProgramState& state, MessagePort& messages);

/// Checks the documents of InDesign and leaves their broken words, sorted and merged, in
/// state.WordList. With a file list: those files, each found among the open documents by its
/// path (letter case of A-Z ignored) or else opened without a window and closed again without
/// saving. With `book`: the documents of the first open book, likewise. Otherwise the active
/// document. Returns true when every document was walked (a stop request at a document
/// boundary counts as the end); false when there was nothing to check or an error ended the
/// walk (its text is shown as an error message). An error creating InDesign passes to the
/// caller. Sets LastFileCheck to the file list, or clears it.
bool ScanDocuments(CheckEnvironment& env, std::optional<std::vector<std::string>> fileList,
                   bool book);

/// "Check &active document": the check with the busy state, the "Abort" hint and the timer
/// around it, then ShowWordList. Errors pass to the caller after the closing steps ran.
void IDActiefClick(CheckEnvironment& env);
/// "Check book": as IDActiefClick, for the first open book.
void IdboekClick(CheckEnvironment& env);

} // namespace commands
