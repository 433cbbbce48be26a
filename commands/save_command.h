#pragma once

#include <functional>
#include <string>

namespace core {
struct EntryRuns;
}
class MessagePort;
struct ProgramState;

namespace commands {

/// Told by SaveLists of the order its list keeps (see there).
using ListDone = std::function<void(const core::EntryRuns* order)>;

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
/// `listDone`, when given, is called (on this thread) once the order the list keeps is known,
/// while the files may still be written or synced, for what is made from the list meanwhile
/// (on a merged list, once the files' texts are made). With null,
/// the list holds that order already; else it will hold each entry's occurrences as `order`
/// gives them (AppendRowText shows them so), and takes that order before the save returns or
/// throws. The list's entries and words do not change after the call, whether the save then
/// succeeds or fails. A save that fails before that point does not call it; when listDone
/// throws, what it throws passes on and no file is replaced.
/// Throws ListFileError naming the file that could not be written.
/// Returns the path of the kept damaged file, empty when none was kept.
std::string SaveLists(ProgramState& state, MessagePort& messages, const ListDone& listDone = {});

/// The status text after a save that kept a damaged file as `keptPath`.
std::string KeptDamagedStatus(const std::string& keptPath);

} // namespace commands
