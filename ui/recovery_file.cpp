/*
 * Keeps a changed word list as a work file in the user's data folder, beside a note of its default
 * folder, and tells where and whether such a list exists. The save works on a deep copy, because
 * splitting the occurrences alters the list it is given. Both files have fixed names, so a newly
 * kept list replaces the earlier one.
 */
#include "ui/recovery_file.h"

#include <memory>
#include <stdexcept>

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStandardPaths>

#include "core/list_files.h"
#include "core/ordering.h"
#include "commands/program_state.h"

namespace {

constexpr const char* kListName = "discarded-list.txt";
// The list's own folder, so that a save after a restore goes where the list came from.
constexpr const char* kFolderName = "discarded-list-folder.txt";

QString dataFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

std::string localPath(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

/// A copy of the list with one entry per occurrence, as the save writes the work file.
std::unique_ptr<TMyStringList> splitCopy(const TMyStringList& list) {
    auto copy = std::make_unique<TMyStringList>();
    copy->reserve(list.count());
    for (int i = 0; i < list.count(); ++i) {
        // Stays null for an entry without an occurrence list, so the copy keeps the difference
        // between none and empty.
        std::unique_ptr<Treclist> occurrences;
        if (const Treclist* source = list.occurrences(i)) {
            occurrences = std::make_unique<Treclist>();
            for (int r = 0; r < source->count(); ++r)
                if (const hyphenrec* rec = source->record(r))
                    occurrences->add(std::make_unique<hyphenrec>(*rec));
        }
        copy->add(list.word(i), std::move(occurrences));
    }
    // Works in place, hence on the copy and not on the list in use.
    core::SplitOccurrences(*copy);
    return copy;
}

} // namespace

std::string RecoveryListPath() {
    const QString folder = dataFolder();
    return folder.isEmpty() ? std::string() : localPath(folder + '/' + kListName);
}

bool HasRecoveryList() {
    const std::string path = RecoveryListPath();
    return !path.empty() && QFile::exists(QFile::decodeName(QByteArray::fromStdString(path)));
}

void KeepDiscardedList(const ProgramState& state) {
    // Returns before touching any file, which is what leaves an earlier kept list in place.
    if (!state.ListModified || state.WordList.count() == 0)
        return;
    const QString folder = dataFolder();
    if (folder.isEmpty() || !QDir().mkpath(folder))
        throw std::runtime_error("Cannot create the data folder " + localPath(folder));

    // `QSaveFile` writes to a temporary file and replaces the old note only on `commit`, so a
    // failed or short write leaves the old note whole.
    QSaveFile note(folder + '/' + kFolderName);
    if (!note.open(QIODevice::WriteOnly) ||
        note.write(state.DefaultFolder.data(), static_cast<qint64>(state.DefaultFolder.size())) !=
            static_cast<qint64>(state.DefaultFolder.size()) ||
        !note.commit())
        throw ListFileError("Cannot write " + localPath(note.fileName()) + ": " +
                            note.errorString().toStdString());
    core::SaveWorkFile(*splitCopy(state.WordList), RecoveryListPath());
}

std::string RecoveredDefaultFolder() {
    QFile note(dataFolder() + '/' + kFolderName);
    // A missing or unreadable note gives the same empty result as a note with no text.
    if (!note.open(QIODevice::ReadOnly))
        return {};
    return note.readAll().toStdString();
}
