#pragma once

#include <functional>

#include <QObject>

class QAction;
class QMenu;
struct ProgramState;

/// The review's entries in the options menu: "Review breaks" (off at first, remembered between
/// runs), "Show accepted words" and "Show flagged words only" (off at every start: a list that
/// opens with words hidden would look as if it had lost them).
class ReviewMenu final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ReviewMenu)

public:
    /// Adds the entries to `options` and sets the review from the remembered choice.
    /// `showAccepted` runs the command "Show accepted words"; `showFlaggedOnly` turns the
    /// filter on or off. Turning the review off turns the filter off.
    ReviewMenu(QMenu* options, ProgramState& state, std::function<void()> showAccepted,
               std::function<void(bool)> showFlaggedOnly, QObject* parent);

    QAction* reviewBreaks() const { return m_reviewBreaks; }
    QAction* showAccepted() const { return m_showAccepted; }
    QAction* flaggedOnly() const { return m_flaggedOnly; }

    /// Enables "Show accepted words" when the list holds accepted words left out, and "Show
    /// flagged words only" while the review is on.
    void update();

private:
    ProgramState& m_state;
    QAction* m_reviewBreaks = nullptr;
    QAction* m_showAccepted = nullptr;
    QAction* m_flaggedOnly = nullptr;
};
