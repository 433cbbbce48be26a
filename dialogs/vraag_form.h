#pragma once

#include <array>

#include <QColor>
#include <QDialog>
#include <QStringList>

#include "dialogs/vraag_layout.h"
#include "dialogs/vraag_types.h"

class QFrame;
class QLabel;
class QPushButton;

/// The question box's window: frameless, always on top, application-modal. It holds the pending
/// text; TVraagBoxDlg lays it out and shows it. A pressed button ends the dialog with its code.
class TVraagForm final : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TVraagForm)

public:
    TVraagForm();
    ~TVraagForm() override;

    void addLine(const QString& line);
    const QStringList& pendingText() const { return m_pending; }

    /// Button 1 to 6.
    QPushButton* button(int number) const { return m_buttons.at(number - 1); }
    bool isCancelButton(int number) const { return m_cancel.at(number - 1); }
    void setCancelButton(int number, bool cancel) { m_cancel.at(number - 1) = cancel; }
    const std::array<bool, kVraagButtonCount>& cancelButtons() const { return m_cancel; }
    std::array<QString, kVraagButtonCount> captions() const;

    /// The window's and buttons' font; the text area keeps its own unless setTextFont is used.
    void setWindowFont(const QFont& font);
    void setTextFont(const QFont& font);
    QFont textFont() const;

    /// Invalid colours mean the system's button-face colour.
    void setColours(const QColor& formColor, const QColor& textBackground);
    void setBevels(TBevelCut inner, TBevelCut outer);

    /// Measurement in the fonts the box has now.
    VraagMeasure measure() const;

    /// Puts every widget where the layout says and fills the text area.
    void applyLayout(const VraagLayout& layout);
    const VraagLayout& layout() const { return m_layout; }

    // The controls of the design, named as there.
    QFrame* Panel1 = nullptr;
    QFrame* Panel2 = nullptr;
    QLabel* Tekst = nullptr;
    QLabel* VraagImage = nullptr;
    QLabel* FoutImage = nullptr;
    QLabel* Meldimage = nullptr;

public slots:
    /// Only a button closes the box.
    void reject() override {}

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void pressButton(int number);
    int buttonWithAccessKey(const QString& key) const;
    int focusedButton() const;

    std::array<QPushButton*, kVraagButtonCount> m_buttons{};
    std::array<bool, kVraagButtonCount> m_cancel{};
    QStringList m_pending;
    VraagLayout m_layout;
};
