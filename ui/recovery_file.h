#pragma once

#include <string>

struct ProgramState;

// The recovery file: a changed list that a close, a new check or a load is about to throw
// away is first kept as a work file in the user's data folder, together with the folder the
// list was saved to, so that "Restore discarded list" can bring it back.

/// The kept list, in the user's data folder ("" when the system names no such folder).
std::string RecoveryListPath();
/// Whether a kept list exists.
bool HasRecoveryList();
/// Keeps the list when it changed since it was built, loaded or saved and is not empty; an
/// unchanged or empty list keeps the earlier file. The list itself is left as it is.
/// Throws ListFileError (or std::runtime_error for the folder) when it cannot be written.
void KeepDiscardedList(const ProgramState& state);
/// The `DefaultFolder` the kept list had; empty when none was noted.
std::string RecoveredDefaultFolder();
