/*
 * Turns tool tips off and on for the whole program with an event filter on the application object.
 * The filter is installed when tips are switched off and removed when they are switched on.
 */
#include "ui/tool_tip_switch.h"

#include <QCoreApplication>
#include <QEvent>
#include <QToolTip>

ToolTipSwitch::ToolTipSwitch(QObject* parent) : QObject(parent) {}

ToolTipSwitch::~ToolTipSwitch() {
    // The application object may already be gone when this one is destroyed.
    if (m_installed && QCoreApplication::instance())
        QCoreApplication::instance()->removeEventFilter(this);
}

void ToolTipSwitch::setEnabled(bool enabled) {
    m_enabled = enabled;
    // The filter is only installed while it has work, so the program pays nothing otherwise.
    if (!enabled && !m_installed && QCoreApplication::instance()) {
        QCoreApplication::instance()->installEventFilter(this);
        m_installed = true;
    } else if (enabled && m_installed) {
        QCoreApplication::instance()->removeEventFilter(this);
        m_installed = false;
    }
    // The filter stops new tips only; one already on screen has to be hidden here.
    if (!enabled)
        QToolTip::hideText();
}

bool ToolTipSwitch::eventFilter(QObject* watched, QEvent* event) {
    // Returning true ends the event before it reaches its widget.
    if (!m_enabled && event->type() == QEvent::ToolTip)
        return true;
    return QObject::eventFilter(watched, event);
}
