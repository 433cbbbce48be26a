#pragma once

#include <QObject>

/// Switches the tool tips of the whole program: while off, it swallows every tool tip event
/// the application dispatches.
class ToolTipSwitch final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ToolTipSwitch)

public:
    explicit ToolTipSwitch(QObject* parent = nullptr);
    ~ToolTipSwitch() override;

    bool enabled() const { return m_enabled; }
    void setEnabled(bool enabled);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool m_enabled = true;
    bool m_installed = false;
};
