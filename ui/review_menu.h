#pragma once

#include <functional>

#include <QObject>

class QAction;
class QMenu;
struct ProgramState;

/// The review's entries in the options menu: "Review breaks" (off at first, remembered between
/// runs) and "Show accepted words".
class ReviewMenu final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ReviewMenu)

public:
    /// Adds the entries to `options` and sets the review from the remembered choice.
    /// `showAccepted` runs the command "Show accepted words".
    ReviewMenu(QMenu* options, ProgramState& state, std::function<void()> showAccepted, QObject* parent);

    QAction* reviewBreaks() const { return m_reviewBreaks; }
    QAction* showAccepted() const { return m_showAccepted; }

    /// Enables "Show accepted words" when the list holds accepted words left out.
    void update();

private:
    ProgramState& m_state;
    QAction* m_reviewBreaks;
    QAction* m_showAccepted;
};
