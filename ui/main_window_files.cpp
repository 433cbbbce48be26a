/*
 * Turns files picked in the open dialog, or dropped on the main window, into a check run. The
 * dialog class returns paths in the file system's bytes; the window notes the first one with the
 * message port, sets the source name and passes the whole list to a command through `runCheck`.
 * Drops go through one local-file filter while dragging and again on release, and are worked off
 * later from the event loop. A hook shared by the whole process can answer the dialog in place of
 * a user.
 */
#include "ui/main_window_files.h"

#include <algorithm>

#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMimeData>
#include <QTimer>
#include <QUrl>

#include "commands/check_commands.h"
#include "commands/file_commands.h"
#include "ui/main_window.h"

namespace {

// One instance serves every `OpenDialog`, so an answerer set in one place answers dialogs opened
// anywhere. An empty `answerer` means the real dialog is shown.
struct OpenDialogHook {
    OpenDialog::Answerer answerer;
    std::vector<OpenDialogRecord> records;
};

OpenDialogHook& openDialogHook() {
    static OpenDialogHook hook;
    return hook;
}

QStringList openFilters() {
    return {QCoreApplication::translate("OpenDialog", "All files (*)"),
            QCoreApplication::translate("OpenDialog", ".txt files (*.txt)"),
            QCoreApplication::translate("OpenDialog", "Indesign files (*.indd)")};
}

/// A path as the file system spells it, whatever the locale.
std::string localPath(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

QString fromLocalPath(const std::string& path) {
    return QFile::decodeName(QByteArray::fromStdString(path));
}

OpenDialogRecord recordOf(const QFileDialog& dialog) {
    OpenDialogRecord record;
    record.title = dialog.windowTitle().toStdString();
    for (const QString& filter : dialog.nameFilters())
        record.filters.push_back(filter.toStdString());
    // `indexOf` gives -1 when the selected filter is not among the name filters.
    record.filterIndex = static_cast<int>(dialog.nameFilters().indexOf(dialog.selectedNameFilter()));
    record.folder = localPath(dialog.directory().absolutePath());
    record.severalFiles = dialog.fileMode() == QFileDialog::ExistingFiles;
    record.existingOnly = dialog.fileMode() == QFileDialog::ExistingFiles ||
                          dialog.fileMode() == QFileDialog::ExistingFile;
    record.resizable = dialog.isSizeGripEnabled();
    return record;
}

/// The local files among the dropped URLs, in the order of the drop.
std::vector<std::string> droppedFiles(const QMimeData* data) {
    std::vector<std::string> paths;
    if (!data || !data->hasUrls())
        return paths;
    for (const QUrl& url : data->urls())
        if (url.isLocalFile())
            paths.push_back(localPath(url.toLocalFile()));
    return paths;
}

/// Names the first file handed over to the message port while its command runs.
class HandedFile final {
public:
    // Keeps a reference only, so the port must outlive this object.
    HandedFile(VraagMessagePort& messages, const std::string& path) : m_messages(messages) {
        m_messages.setHandedFile(path);
    }
    // Runs on an exception too, so the port does not go on naming a file whose command has ended.
    ~HandedFile() { m_messages.setHandedFile({}); }
    HandedFile(const HandedFile&) = delete;
    HandedFile& operator=(const HandedFile&) = delete;

private:
    VraagMessagePort& m_messages;
};

} // namespace

std::vector<std::string> OpenDialog::Execute(QWidget* parent, const std::string& folder) {
    const QStringList filters = openFilters();
    QFileDialog dialog(parent, QCoreApplication::translate("OpenDialog", kTitle), fromLocalPath(folder));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.setNameFilters(filters);
    // An index outside the list falls back to the first filter instead of reading past the end.
    dialog.selectNameFilter(filters.value(m_filterIndex, filters.front()));
    dialog.setSizeGripEnabled(true);

    QStringList chosen;
    OpenDialogHook& hook = openDialogHook();
    if (hook.answerer) {
        // Recorded after the whole set-up and before the answer, so the record holds the filter
        // selected at opening, not the one the answerer picks.
        hook.records.push_back(recordOf(dialog));
        const OpenDialogAnswer answer = hook.answerer(hook.records.back());
        // The default -1 and indexes past the last filter leave the selection as it was.
        if (answer.filterIndex >= 0 && answer.filterIndex < filters.size())
            dialog.selectNameFilter(filters[answer.filterIndex]);
        for (const std::string& file : answer.files)
            chosen << fromLocalPath(file);
    } else if (dialog.exec() == QDialog::Accepted) {
        chosen = dialog.selectedFiles();
    }
    // Also reached after a cancel, so a filter changed in a cancelled dialog is still remembered.
    // A filter that is not found gives -1, which becomes 0.
    m_filterIndex = std::max(0, static_cast<int>(filters.indexOf(dialog.selectedNameFilter())));

    std::vector<std::string> files;
    for (const QString& file : chosen)
        files.push_back(localPath(file));
    return files;
}

void OpenDialog::setTestAnswerer(Answerer answerer) {
    openDialogHook().answerer = std::move(answerer);
}

const std::vector<OpenDialogRecord>& OpenDialog::testRecords() {
    return openDialogHook().records;
}

OpenDialog::TestScope::TestScope(Answerer answerer) {
    // Records left by earlier dialogs go first, so `testRecords` starts at the first dialog of
    // this scope.
    openDialogHook().records.clear();
    setTestAnswerer(std::move(answerer));
}

OpenDialog::TestScope::~TestScope() {
    setTestAnswerer({});
    openDialogHook().records.clear();
}

// ---------------------------------------------------------------------------------------------
// The open and drop commands of the main window

void TForm1::AfbrSpeedClick() {
    if (checkRunning())
        return;
    const std::vector<std::string> chosen = OpenDialog.Execute(this, m_state.DefaultFolder);
    if (chosen.empty())
        return;
    // `handed` and `chosen` are locals and the lambda refers to `chosen`, so `runCheck` must be
    // done with both when it returns.
    HandedFile handed(m_messages, chosen.front());
    m_nextSource = filesSourceName(chosen);
    runCheck([&chosen](commands::CheckEnvironment& env) { commands::AfbrSpeedOpen(env, chosen); });
}

bool TForm1::HandleDroppedFiles(const std::vector<std::string>& paths) {
    // Stays false when `runCheck` returns without having called the lambda.
    bool handled = false;
    HandedFile handed(m_messages, paths.empty() ? std::string() : paths.front());
    m_nextSource = filesSourceName(paths);
    runCheck([&](commands::CheckEnvironment& env) { handled = commands::DropFiles(env, paths); });
    return handled;
}

void TForm1::acceptFileDrops(bool accept) {
    setAcceptDrops(accept);
    // Files dropped on the edit field go to the window, not into the field as text.
    Edit->setAcceptDrops(false);
}

void TForm1::dragEnterEvent(QDragEnterEvent* event) {
    dragMoveEvent(event);
}

// The enter event runs the same test, so the cursor shows from the start whether a drop would be
// taken. One local file among the URLs is enough.
void TForm1::dragMoveEvent(QDragMoveEvent* event) {
    // Always a copy: a file manager removes the source of a drop accepted as a move.
    if (!checkRunning() && (event->possibleActions() & Qt::CopyAction) &&
        !droppedFiles(event->mimeData()).empty()) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void TForm1::dropEvent(QDropEvent* event) {
    // Copied out now, because the mime data belongs to the drag and is gone by the time the timer
    // fires.
    std::vector<std::string> paths = droppedFiles(event->mimeData());
    // Tested again, since a check may have started after the last move event.
    if (checkRunning() || !(event->possibleActions() & Qt::CopyAction) || paths.empty()) {
        event->ignore();
        return;
    }
    // `accept` keeps the action set here, so the copy must be chosen before it.
    event->setDropAction(Qt::CopyAction);
    event->accept();
    // Handled after the drop has returned to the file manager: a check can run long.
    QTimer::singleShot(0, this, [this, paths = std::move(paths)] { guarded([&] { HandleDroppedFiles(paths); }); });
}
