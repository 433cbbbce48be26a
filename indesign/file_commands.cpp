/*
 * Loads word lists from text files and routes chosen or dropped files by their kind: InDesign
 * documents go to ScanDocuments, text lists are joined where needed and then loaded. AfbrSpeedOpen
 * and DropFiles classify the first path only and let it decide for the whole selection. They pass
 * the file to load through the CurrentFile of the program state, so it must be set before
 * LoadListFile runs.
 */
#include "indesign/file_commands.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "core/list_files.h"
#include "core/ordering.h"
#include "core/program_state.h"
#include "indesign/check_port.h"
#include "indesign/scan.h"
#include "util/file_utils.h"

namespace {

constexpr char kCtrlZ = 26;

// Only '/' separates folders here; a path without one comes back whole.
std::string fileNameOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Changes the bytes A to Z only, so the result does not depend on the locale and the bytes of
// multi-byte UTF-8 characters stay as they are.
std::string asciiLower(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

void showCentredError(MessagePort& messages, const std::vector<std::string>& lines) {
    for (const std::string& line : lines)
        messages.AddLine(line);
    messages.setAtCursor(false);
    messages.ShowError();
}

// CannotRead also stands for an empty file and for a file that could not be shortened.
enum class LastByte { Read, CannotOpen, CannotRead };

/// Cuts a final Ctrl+Z off the file: old editors ended text files with one.
LastByte dropTrailingCtrlZ(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return LastByte::CannotOpen;
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    // An empty file has no last byte to look at, and tellg gives -1 when the seek failed; both end
    // here, before the seek to size - 1.
    if (size <= 0)
        return LastByte::CannotRead;
    in.seekg(size - 1);
    char last = 0;
    if (!in.get(last))
        return LastByte::CannotRead;
    // Closed first, so that this stream no longer holds the file when it is resized.
    in.close();
    if (last == kCtrlZ) {
        // The file on disk itself is shortened, by one byte: 100 bytes ending in 26 become 99. A
        // second Ctrl+Z before it would stay.
        std::error_code error;
        std::filesystem::resize_file(path, static_cast<std::uintmax_t>(size - 1), error);
        if (error)
            return LastByte::CannotRead;
    }
    return LastByte::Read;
}

/// Keeps the window busy for as long as the reader runs, however it ends.
class BusyScope final {
public:
    explicit BusyScope(CheckWindowPort& window) : m_window(window) { m_window.setBusy(true); }
    ~BusyScope() { m_window.setBusy(false); }
    // A copy would end the busy state a second time, while the first scope is still running.
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

private:
    CheckWindowPort& m_window;
};

/// Joins the sources into the target. A failed join is reported, naming the first source that
/// cannot be read (else the target), and nothing is loaded: reading a partial or older joined
/// file would replace the user's list with a list that silently lacks files.
bool joinInto(const std::string& target, const std::vector<std::string>& sources, CheckEnvironment& env) {
    // JoinFiles works on a copy, so the search for the culprit below still sees the sources as
    // given.
    std::vector<std::string> list = sources;
    if (JoinFiles(target, list, [&env] { env.window.processMessages(); }))
        return true;
    std::string culprit = target;
    for (const std::string& source : sources) {
        std::error_code error;
        std::ifstream in(source, std::ios::binary);
        // Both tests are needed: a folder can open as a stream on some systems, and a regular file
        // can refuse to open. The error code keeps a missing path from throwing.
        if (!std::filesystem::is_regular_file(source, error) || !in) {
            culprit = source;
            break;
        }
    }
    showCentredError(env.messages, {"Can't open " + culprit + "!"});
    return false;
}

} // namespace

// Loads the file named by CurrentFile. The checks of its last byte come before anything is
// cleared, so a file that fails them leaves the edit text and the current list as they were.
bool LoadListFile(CheckEnvironment& env, bool merge) {
    ProgramState& state = env.state;
    const std::string path = state.CurrentFile;
    env.window.ShowStatus("Loading file(s)...");
    switch (dropTrailingCtrlZ(path)) {
    case LastByte::CannotOpen:
        showCentredError(env.messages, {"Can't open " + path + "!"});
        return false;
    case LastByte::CannotRead:
        showCentredError(env.messages, {"Error reading " + path + "!"});
        return false;
    case LastByte::Read:
        break;
    }

    env.window.setEditText(u"");
    state.WordList.clear();
    // A list loaded from text has no checked files behind it; CBClick would otherwise look up
    // occurrences in the files of the earlier check.
    state.LastFileCheck.clear();
    bool loaded = false;
    {
        BusyScope busy(env.window);
        loaded = LoadWorkFile(state.WordList, path);
        if (!loaded) {
            env.messages.AddLine("Cannot load " + fileNameOf(path) + "!");
            env.messages.ShowError();
            env.window.ShowStatus("");
        } else if (merge) {
            SortAndMerge(state, env.messages);
        }
    }
    if (loaded) {
        const std::string folder = FolderOfPath(path);
        if (folder != state.DefaultFolder)
            state.DefaultFolder = folder;
    }
    return loaded;
}

// A first path that does not exist ends the call without a message. The other paths are not tested
// here.
void AfbrSpeedOpen(CheckEnvironment& env, const std::vector<std::string>& chosen) {
    if (chosen.empty())
        return;
    const std::string& first = chosen.front();
    std::error_code error;
    if (!std::filesystem::exists(first, error))
        return;
    ProgramState& state = env.state;
    state.DefaultFolder = FolderOfPath(first);
    const int kind = ClassifyFile(first);
    if (kind == kFileKindInDesign) {
        env.window.setEditText(u"");
        if (ScanDocuments(env, chosen, false))
            env.window.ShowWordList();
        return;
    }
    if (kind == kFileKindUnusable) {
        showCentredError(env.messages, {"The file " + first, "cannot be opened"});
        return;
    }
    // Numbered lists are not joined here: only the first one is loaded, however many were chosen.
    if (kind == kFileKindNumbered || chosen.size() == 1) {
        state.CurrentFile = first;
    } else {
        state.CurrentFile = FolderOfPath(first) + kJoinedListName;
        if (!joinInto(state.CurrentFile, chosen, env)) {
            env.window.ShowWordList();
            return;
        }
    }
    // The result can be ignored because LoadListFile reports its own failures; the list is shown
    // either way.
    LoadListFile(env, true);
    env.window.ShowWordList();
}

// False means only that nothing was dropped. A drop that ended in an error message still counts as
// handled and gives true.
bool DropFiles(CheckEnvironment& env, const std::vector<std::string>& dropped) {
    if (dropped.empty())
        return false;
    ProgramState& state = env.state;
    const std::string& first = dropped.front();
    int kind = ClassifyFile(first);
    if (kind == kFileKindUnusable) {
        showCentredError(env.messages, {"Bestand " + first, "kan niet geopend worden"});
        return true;
    }
    state.DefaultFolder = FolderOfPath(first);
    if (kind == kFileKindWordList || kind == kFileKindNumbered) {
        // Even a single dropped file goes through a join, so the file loaded is the joined one, in
        // the folder of the last path.
        state.CurrentFile = FolderOfPath(dropped.back()) + kJoinedListName;
        if (!joinInto(state.CurrentFile, dropped, env))
            return true;
        if (dropped.size() == 1 && asciiLower(fileNameOf(first)) == "todo.txt")
            kind = kFileKindNumbered;
        env.window.setEditText(u"");
        ListViewPort* view = state.WordList.Showlist;
        if (view)
            view->beginUpdate();
        // Every beginUpdate needs its endUpdate, so an exception from loading passes through the
        // catch block, which ends the update before throwing on.
        try {
            // Sorting and merging is for word lists only; numbered lists go through Opencijfer
            // instead.
            LoadListFile(env, kind == kFileKindWordList);
            if (kind == kFileKindNumbered)
                Opencijfer(state, env.window);
            if (view)
                view->setRowCount(state.WordList.count());
        } catch (...) {
            if (view)
                view->endUpdate();
            throw;
        }
        if (view)
            view->endUpdate();
        if (kind == kFileKindWordList)
            env.window.ShowWordList();
        return true;
    }
    if (kind == kFileKindInDesign) {
        env.window.setEditText(u"");
        ScanDocuments(env, dropped, false);
        env.window.ShowWordList();
    }
    return true;
}
