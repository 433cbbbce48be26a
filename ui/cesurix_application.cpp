#include "ui/cesurix_application.h"

#include <exception>

#include <QMessageBox>
#include <QTimer>

CesurixApplication::CesurixApplication(int& argc, char** argv) : QApplication(argc, argv) {
    setApplicationName("Cesurix");
    setApplicationDisplayName("Cesurix");
}

bool CesurixApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& error) {
        const std::string text = error.what();
        // Posted: the box must not open inside the event delivery that failed.
        QTimer::singleShot(0, this, [this, text] {
            try {
                if (m_report) {
                    m_report(text);
                    return;
                }
            } catch (const std::exception&) {
                // The report itself failed: fall back to the plain box rather than loop.
            }
            QMessageBox::critical(nullptr, applicationDisplayName(), QString::fromStdString(text));
        });
        return false;
    }
}
