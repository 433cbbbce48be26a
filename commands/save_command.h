#pragma once

#include <functional>
#include <string>

class MessagePort;
struct ProgramState;

namespace commands {

/// The save command: split the list into one entry per occurrence, write the work file, sort
/// by page and line, write the per-page report, merge, write the alphabetic report, and give
/// the list view the new count when it changed. Files go to state.DefaultFolder.
/// The three files are one unit: each is written whole under a temporary name first, and only
/// when all three are written are they renamed over the old ones; a failure leaves the old
/// files and no temporary file. Temporary files that an earlier save, since killed, left in
/// the folder are removed. A file to be replaced that is one of state.DamagedFiles (the same
/// file, by identity) is first kept beside it as "<name>.damaged" (or "<name>.damaged.N" when
/// that name is taken), and leaves state.DamagedFiles once replaced.
/// Words without occurrences that the merge would drop anyway (an empty word, a word that
/// another entry also holds) are left out first, so the work file opens as the list shown.
/// `listDone`, when given, is called (on this thread) once the list has the order it keeps,
/// while the files may still be written: the list does not change after it, whether the save
/// then succeeds or fails. A save that fails before that point does not call it.
/// Throws ListFileError naming the file that could not be written.
/// Returns the path of the kept damaged file, empty when none was kept.
std::string SaveLists(ProgramState& state, MessagePort& messages, const std::function<void()>& listDone = {});

/// The status text after a save that kept a damaged file as `keptPath`.
std::string KeptDamagedStatus(const std::string& keptPath);

} // namespace commands
