#pragma once

#include <string>
#include <vector>

class WindowPort;
struct ProgramState;

// The file commands of the main window below the window: what happens with the files chosen
// in the open dialog or dropped on the window. The window only gathers the paths.

namespace commands {

struct CheckEnvironment;

/// Name of the file into which several list files are joined before they are read.
inline constexpr const char* kJoinedListName = "{caftmp}.txt";

/// The open command ("Load file to check") with the files chosen in the dialog, in the
/// dialog's order. The first file decides: an InDesign document sends every chosen file to
/// the check; a work file or numbered list, or a single file, is read alone; several word
/// lists are joined into "{caftmp}.txt" beside the first and read as one. An unusable first
/// file is reported; a first file that no longer exists changes nothing.
void AfbrSpeedOpen(CheckEnvironment& env, const std::vector<std::string>& chosen);

/// The drop command with the dropped files' paths in drop order. Returns false when nothing
/// was dropped (the message passes on unhandled). Dropped list files are joined into
/// "{caftmp}.txt" beside the last; a joined work file is merged and shown as the open command
/// shows it, a numbered list goes through Opencijfer.
bool DropFiles(CheckEnvironment& env, const std::vector<std::string>& dropped);

/// Reads the list file at `path` into the word list, merged when `merge` is set. A final Ctrl+Z (in
/// the file's encoding) is cut off the file first. Every failure is shown in the question box;
/// a file that cannot be opened or read, or that is not a regular file, leaves the list as it
/// was. A file that fails part-way is kept in state.DamagedFiles (for a joined file, its
/// `joinedSources`); a file read whole clears that. Returns true when the file was read whole.
bool LoadListFile(CheckEnvironment& env, const std::string& path, bool merge,
                  const std::vector<std::string>& joinedSources = {});

/// Rewrites a list of numbered words ("12 hyp-hen") into one entry per word followed by its
/// numbers ("hyp!hen 7, 12"), then shows the list: row count, current word, buttons, and the
/// count followed by " woorden" in the status line. A first entry without a leading number
/// leaves everything as it was.
void Opencijfer(ProgramState& state, WindowPort& window);

} // namespace commands
