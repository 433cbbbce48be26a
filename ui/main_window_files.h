#pragma once

#include <QtGlobal>

#include <functional>
#include <string>
#include <vector>

class QWidget;

// The file dialog of the open command, `OpenDialog`, with its test hook.

/// What the open dialog was set to show, as the test hook sees it (read back from the dialog).
struct OpenDialogRecord {
    std::string title;
    std::vector<std::string> filters;
    int filterIndex = 0;  ///< the filter selected when it opened, from 0
    std::string folder;   ///< the folder it opened in
    bool severalFiles = false;
    bool existingOnly = false;
    bool resizable = false;
};

/// What the test hook answers for the user.
struct OpenDialogAnswer {
    std::vector<std::string> files; ///< in the dialog's order; empty: cancelled
    int filterIndex = -1;           ///< the filter the user left selected; -1: unchanged
};

/// The file dialog of "Load file to check": several existing files, three filters, resizable.
/// It keeps the last used filter for the run.
class OpenDialog final {
public:
    static constexpr const char* kTitle = QT_TRANSLATE_NOOP("OpenDialog", "Choose file(s) to check");

    /// Shows the dialog modally in `folder` (empty: the current folder). Returns the chosen
    /// files as full paths in the file system's bytes, in the dialog's order; empty when it
    /// was cancelled.
    std::vector<std::string> Execute(QWidget* parent, const std::string& folder);

    int filterIndex() const { return m_filterIndex; }

    // Test hook: while an answerer is set, the dialog is set up as usual but not shown; the
    // answerer receives what it would have shown and answers for the user. Every dialog is
    // recorded while it is set.
    using Answerer = std::function<OpenDialogAnswer(const OpenDialogRecord&)>;
    static void setTestAnswerer(Answerer answerer);
    static const std::vector<OpenDialogRecord>& testRecords();

    /// Sets an answerer and clears the records for one scope, and removes both again.
    class TestScope final {
    public:
        explicit TestScope(Answerer answerer);
        ~TestScope();
        TestScope(const TestScope&) = delete;
        TestScope& operator=(const TestScope&) = delete;
    };

private:
    int m_filterIndex = 0;
};
