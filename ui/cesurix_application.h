#pragma once

#include <functional>
#include <string>

#include <QApplication>

/// The program's application object. Every handler of the window guards itself; this is the
/// safety net for an error that still escapes into the event loop: it is reported like the
/// others and the program goes on.
class CesurixApplication final : public QApplication {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CesurixApplication)

public:
    using ErrorReport = std::function<void(const std::string&)>;

    CesurixApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;

    /// Who shows an escaped error (the main window's question box); unset: a plain message box.
    void setErrorReport(ErrorReport report) { m_report = std::move(report); }

private:
    ErrorReport m_report;
};
