/*
 * Adds the review commands to the options menu and ties them to the shared program state. The
 * review switch is read from the settings at start and written back on each change, while the
 * other two entries call the functions passed in. `update` sets which of them can be used.
 */
#include "ui/review_menu.h"

#include <QAction>
#include <QMenu>
#include <QSettings>

#include "commands/program_state.h"

namespace {

const char* const kReviewKey = "review/on";

QSettings settings() {
    return QSettings(QStringLiteral("Cesurix"), QStringLiteral("Cesurix"));
}

} // namespace

ReviewMenu::ReviewMenu(QMenu* options, ProgramState& state, std::function<void()> showAccepted,
                       std::function<void(bool)> showFlaggedOnly, QObject* parent)
    : QObject(parent), m_state(state) {
    m_reviewBreaks = options->addAction(tr("Re&view breaks"));
    m_reviewBreaks->setObjectName("ReviewBreaks");
    m_reviewBreaks->setCheckable(true);
    m_state.Review.on = settings().value(kReviewKey, false).toBool();
    // Done before the signal is connected, so restoring the choice does not write it back or run
    // the handler.
    m_reviewBreaks->setChecked(m_state.Review.on);
    connect(m_reviewBreaks, &QAction::toggled, this, [this](bool on) {
        m_state.Review.on = on;
        settings().setValue(kReviewKey, on);
        // Unchecking emits `toggled` if the filter was on, and that is how `showFlaggedOnly`
        // learns to show all words again.
        if (!on)
            m_flaggedOnly->setChecked(false);
        update();
    });
    m_showAccepted = options->addAction(tr("&Show accepted words"));
    m_showAccepted->setObjectName("ShowAccepted");
    connect(m_showAccepted, &QAction::triggered, this, [this, showAccepted = std::move(showAccepted)] {
        showAccepted();
        update();
    });
    m_flaggedOnly = options->addAction(tr("Show &flagged words only"));
    m_flaggedOnly->setObjectName("ShowFlaggedOnly");
    m_flaggedOnly->setCheckable(true);
    connect(m_flaggedOnly, &QAction::toggled, this,
            [showFlaggedOnly = std::move(showFlaggedOnly)](bool on) { showFlaggedOnly(on); });
    // The accepted words left out can change without passing through this class, so the state is
    // refreshed whenever the menu opens.
    connect(options, &QMenu::aboutToShow, this, &ReviewMenu::update);
    update();
}

void ReviewMenu::update() {
    m_showAccepted->setEnabled(m_state.Review.on && !m_state.Review.hiddenAccepted.empty());
    m_flaggedOnly->setEnabled(m_state.Review.on);
}
