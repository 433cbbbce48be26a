/*
 * Passes the commands' messages to the question box in the installed language, while keeping the
 * untranslated lines beside it. The kept lines let an error about the handed file be recognised by
 * its source wording, so that the reason can be added. Showing the box in any of the three ways
 * empties them, so one message does not run into the next.
 */
#include "ui/vraag_message_port.h"

#include <utility>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QWidget>

#include "dialogs/vraag_box.h"
#include "ui/translations/language.h"

namespace {

/// Why a file handed to the program cannot be used.
QString unusableReason(const std::string& path) {
    const QString name = QFile::decodeName(QByteArray::fromStdString(path));
    const QFileInfo info(name);
    // The first test that holds gives the reason, so the order matters: a folder would also fail
    // the isFile test below and get the vaguer text.
    if (!info.exists())
        return QCoreApplication::translate("VraagMessagePort", "The file was not found.");
    if (info.isDir())
        return QCoreApplication::translate("VraagMessagePort", "It is a folder, not a file.");
    if (!info.isFile())
        return QCoreApplication::translate("VraagMessagePort", "It is not a regular file.");
    // Really opening the file is the test; it closes again when `file` goes out of scope.
    QFile file(name);
    if (!file.open(QIODevice::ReadOnly))
        return QCoreApplication::translate("VraagMessagePort", "You have no permission to read it.");
    if (info.size() == 0)
        return QCoreApplication::translate("VraagMessagePort", "The file is empty.");
    return QCoreApplication::translate("VraagMessagePort", "It is not a list file or an InDesign document.");
}

bool endsWith(const std::string& text, const std::string& end) {
    // The size test comes first, since the subtraction would wrap around for a text shorter than
    // `end`.
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

} // namespace

void VraagMessagePort::AddLine(const std::string& line) {
    // Kept as given: ShowError compares with the source wording, which the translated line may no
    // longer have.
    m_lines.push_back(line);
    m_box.AddLine(CommandText(line).toStdString());
}

void VraagMessagePort::setAtCursor(bool atCursor) {
    m_box.AtCursor = atCursor;
}

int VraagMessagePort::ShowError() {
    // Emptied before the box is shown, so lines added from then on belong to a new message.
    const std::vector<std::string> lines = std::exchange(m_lines, {});
    // The commands say only that the file cannot be opened ("The file " + path, "cannot be
    // opened"; for a drop "Bestand " + path, "kan niet geopend worden").
    const bool cannotOpen = lines.size() >= 2 && !m_handedFile.empty() &&
                            endsWith(lines[lines.size() - 2], m_handedFile) &&
                            (lines.back() == "cannot be opened" || lines.back() == "kan niet geopend worden");
    if (cannotOpen)
        m_box.AddLine(unusableReason(m_handedFile).toStdString());
    return m_box.ShowError();
}

int VraagMessagePort::ShowInfo() {
    m_lines.clear();
    return m_box.ShowInfo();
}

int VraagMessagePort::Ask() {
    m_lines.clear();
    return m_box.Ask();
}
