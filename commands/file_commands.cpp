#include "commands/file_commands.h"

#include <array>
#include <filesystem>
#include <optional>
#include <system_error>

#include "commands/check_commands.h"
#include "commands/ports.h"
#include "commands/program_state.h"
#include "commands/review_commands.h"
#include "core/classify_file.h"
#include "core/collation.h"
#include "core/list_files.h"
#include "core/ordering.h"
#include "indesign/scan.h"
#include "util/ascii.h"
#include "util/file_io.h"
#include "util/file_utils.h"
#include "util/paths.h"

namespace commands {

namespace {

constexpr unsigned char kCtrlZ = 26;


/// Second line of the message for a pipe, device or folder handed over as a list file.
constexpr const char* kNotRegularLine = "Not a regular file";

void showCentredError(MessagePort& messages, const std::vector<std::string>& lines) {
    for (const std::string& line : lines)
        messages.AddLine(line);
    messages.setAtCursor(false);
    messages.ShowError();
}

enum class LastByte { Read, CannotOpen, NotRegular, CannotRead };

/// Bytes of a UTF-16 text's Ctrl+Z (U+001A) in its byte order, or none for 8-bit text.
std::optional<std::array<unsigned char, 2>> utf16CtrlZ(const unsigned char (&head)[2], int64_t size) {
    if (size < 2)
        return std::nullopt;
    if (head[0] == 0xFF && head[1] == 0xFE)
        return std::array<unsigned char, 2>{kCtrlZ, 0};
    if (head[0] == 0xFE && head[1] == 0xFF)
        return std::array<unsigned char, 2>{0, kCtrlZ};
    return std::nullopt;
}

bool readAt(int fd, unsigned char* bytes, size_t count, int64_t offset) {
    return util::ReadAt(fd, bytes, count, offset) == static_cast<int64_t>(count);
}

/// Cuts a final Ctrl+Z off the file: old editors ended text files with one. Only a last
/// character that is Ctrl+Z in the file's own encoding is cut, in UTF-16 the whole unit.
/// Anything but a regular file is refused unread (a pipe would never end).
LastByte dropTrailingCtrlZ(const std::string& path) {
    bool notRegular = false;
    const int fd = OpenRegularFile(path, O_RDONLY, notRegular);
    if (fd < 0)
        return notRegular ? LastByte::NotRegular : LastByte::CannotOpen;
    util::FileStatus info;
    if (!util::StatusOf(fd, info) || info.size <= 0) {
        util::CloseFile(fd);
        return LastByte::CannotRead;
    }
    // The first two bytes (a byte-order mark) and the last two; a file of one byte has one.
    const size_t edge = info.size >= 2 ? 2 : 1;
    unsigned char head[2] = {0, 0};
    unsigned char tail[2] = {0, 0};
    const bool read = readAt(fd, head, edge, 0) && readAt(fd, tail + 2 - edge, edge, info.size - edge);
    util::CloseFile(fd);
    if (!read)
        return LastByte::CannotRead;
    int64_t cut = 0;
    if (const auto unit = utf16CtrlZ(head, info.size)) {
        // The byte-order mark is no character; an odd length has no whole last unit.
        if (info.size >= 4 && info.size % 2 == 0 && tail[0] == (*unit)[0] && tail[1] == (*unit)[1])
            cut = 2;
    } else if (tail[1] == kCtrlZ) {
        cut = 1;
    }
    if (cut == 0)
        return LastByte::Read;
    const int out = OpenRegularFile(path, O_WRONLY, notRegular);
    util::FileStatus outInfo;
    // The file must still be the one that was read.
    const bool cutOff = out >= 0 && util::StatusOf(out, outInfo) && outInfo.device == info.device &&
                        outInfo.node == info.node && outInfo.size == info.size &&
                        util::TruncateFile(out, info.size - cut);
    if (out >= 0)
        util::CloseFile(out);
    return cutOff ? LastByte::Read : LastByte::CannotRead;
}

/// Keeps the window busy for as long as the reader runs, however it ends.
class BusyScope final {
public:
    explicit BusyScope(CheckWindowPort& window) : m_window(window) { m_window.setBusy(true); }
    ~BusyScope() { m_window.setBusy(false); }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

private:
    CheckWindowPort& m_window;
};

/// Joins the sources into the target. A failed join is reported, naming the first source that
/// cannot be read (else the target), and nothing is loaded: reading a partial or older joined
/// file would replace the user's list with a list that silently lacks files.
bool joinInto(const std::string& target, const std::vector<std::string>& sources, CheckEnvironment& env) {
    std::vector<std::string> list = sources;
    if (JoinFiles(target, list, [&env] { env.window.processMessages(); }))
        return true;
    // Found without opening anything: opening a pipe could wait for ever.
    std::string culprit = target;
    bool notRegular = false;
    for (const std::string& source : sources) {
        util::FileStatus info;
        const bool exists = util::StatusOfPath(source, info);
        if (!exists || !info.regular || !util::MayRead(source)) {
            culprit = source;
            notRegular = exists && !info.regular;
            break;
        }
    }
    std::vector<std::string> lines{"Can't open " + culprit + "!"};
    if (notRegular)
        lines.push_back(kNotRegularLine);
    showCentredError(env.messages, lines);
    return false;
}

} // namespace

bool LoadListFile(CheckEnvironment& env, const std::string& path, bool merge,
                  const std::vector<std::string>& joinedSources) {
    ProgramState& state = env.state;
    env.window.ShowStatus("Loading file(s)...");
    switch (dropTrailingCtrlZ(path)) {
    case LastByte::CannotOpen:
        showCentredError(env.messages, {"Can't open " + path + "!"});
        return false;
    case LastByte::NotRegular:
        showCentredError(env.messages, {"Can't open " + path + "!", kNotRegularLine});
        return false;
    case LastByte::CannotRead:
        showCentredError(env.messages, {"Error reading " + path + "!"});
        return false;
    case LastByte::Read:
        break;
    }

    env.window.setEditText(u"");
    state.WordList.clear();
    state.LastFileCheck.clear();
    state.ListModified = false;
    bool loaded = false;
    {
        BusyScope busy(env.window);
        const WordCollator& collator = WordCollator::forThread(state.CollationLocale);
        loaded = merge ? core::LoadMergedWorkFile(state.WordList, path, state.HyphenationCount, collator,
                                                  state.AnsiCodePage)
                       : core::LoadWorkFile(state.WordList, path, state.AnsiCodePage);
        // A save must not replace the files of a list that arrived only in part.
        if (loaded)
            state.DamagedFiles.clear();
        else
            state.DamagedFiles = joinedSources.empty() ? std::vector<std::string>{path} : joinedSources;
        if (!loaded) {
            env.messages.AddLine("Cannot load " + std::string(util::fileNameOf(path)) + "!");
            env.messages.ShowError();
            env.window.ShowStatus("");
        } else if (merge && state.WordList.mergedBy() != &collator) {
            SortAndMerge(state, env.messages);
        }
    }
    if (loaded) {
        const std::string folder = util::FolderOfPath(path);
        if (folder != state.DefaultFolder)
            state.DefaultFolder = folder;
        if (merge)
            ReviewList(state, env.messages);
    }
    return loaded;
}

void AfbrSpeedOpen(CheckEnvironment& env, const std::vector<std::string>& chosen) {
    if (chosen.empty())
        return;
    const std::string& first = chosen.front();
    std::error_code error;
    if (!std::filesystem::exists(first, error))
        return;
    ProgramState& state = env.state;
    state.DefaultFolder = util::FolderOfPath(first);
    const auto kind = core::ClassifyFile(first);
    if (kind == FileKind::InDesign) {
        env.window.setEditText(u"");
        if (ScanDocuments(env, chosen, false))
            env.window.ShowWordList();
        return;
    }
    if (kind == FileKind::Unusable) {
        showCentredError(env.messages, {"The file " + first, "cannot be opened"});
        return;
    }
    if (kind == FileKind::Numbered || chosen.size() == 1) {
        state.CurrentFile = first;
    } else {
        state.CurrentFile = util::FolderOfPath(first) + kJoinedListName;
        if (!joinInto(state.CurrentFile, chosen, env)) {
            env.window.ShowWordList();
            return;
        }
        LoadListFile(env, state.CurrentFile, true, chosen);
        env.window.ShowWordList();
        return;
    }
    LoadListFile(env, state.CurrentFile, true);
    env.window.ShowWordList();
}

bool DropFiles(CheckEnvironment& env, const std::vector<std::string>& dropped) {
    if (dropped.empty())
        return false;
    ProgramState& state = env.state;
    const std::string& first = dropped.front();
    auto kind = core::ClassifyFile(first);
    if (kind == FileKind::Unusable) {
        showCentredError(env.messages, {"Bestand " + first, "kan niet geopend worden"});
        return true;
    }
    state.DefaultFolder = util::FolderOfPath(first);
    if (kind == FileKind::WordList || kind == FileKind::Numbered) {
        state.CurrentFile = util::FolderOfPath(dropped.back()) + kJoinedListName;
        if (!joinInto(state.CurrentFile, dropped, env))
            return true;
        if (dropped.size() == 1 && util::asciiLower(util::fileNameOf(first)) == "todo.txt")
            kind = FileKind::Numbered;
        // A work file is merged and shown as the open command does; Opencijfer is for
        // numbered lists and would leave a work file unmerged.
        const bool merge = kind == FileKind::WordList || core::IsWorkFile(state.CurrentFile);
        env.window.setEditText(u"");
        ListViewPort* view = state.Showlist;
        if (view)
            view->beginUpdate();
        try {
            LoadListFile(env, state.CurrentFile, merge, dropped);
            if (!merge)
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
        if (merge)
            env.window.ShowWordList();
        return true;
    }
    if (kind == FileKind::InDesign) {
        env.window.setEditText(u"");
        ScanDocuments(env, dropped, false);
        env.window.ShowWordList();
    }
    return true;
}

void Opencijfer(ProgramState& state, WindowPort& window) {
    TMyStringList& list = state.WordList;
    if (!core::RewriteNumberedList(list, WordCollator::forThread(state.CollationLocale)))
        return;
    if (state.Showlist)
        state.Showlist->setRowCount(list.count());
    window.ShowCurrentWord();
    window.UpdateButtons(true);
    window.ShowStatus(std::to_string(list.count()) + " woorden");
}

} // namespace commands
