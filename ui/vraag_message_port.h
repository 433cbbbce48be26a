#pragma once

#include "commands/ports.h"

class TVraagBoxDlg;

/// The message port of the lower layers over the window's question box `VB`.
class VraagMessagePort final : public MessagePort {
public:
    explicit VraagMessagePort(TVraagBoxDlg& box) : m_box(box) {}

    void AddLine(const std::string& line) override;
    void setAtCursor(bool atCursor) override;
    int ShowError() override;
    int ShowInfo() override;
    int Ask() override;

private:
    TVraagBoxDlg& m_box;
};
