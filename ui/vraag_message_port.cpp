#include "ui/vraag_message_port.h"

#include <QWidget>

#include "dialogs/vraag_box.h"

void VraagMessagePort::AddLine(const std::string& line) {
    m_box.AddLine(line);
}

void VraagMessagePort::setAtCursor(bool atCursor) {
    m_box.AtCursor = atCursor;
}

int VraagMessagePort::ShowError() {
    return m_box.ShowError();
}

int VraagMessagePort::ShowInfo() {
    return m_box.ShowInfo();
}

int VraagMessagePort::Ask() {
    return m_box.Ask();
}
