#pragma once

#include <string>
#include <utility>
#include <vector>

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

    /// The first file of the command that runs now (empty: none). When the command says that
    /// this file cannot be opened, the box tells why on a line of its own.
    void setHandedFile(std::string path) { m_handedFile = std::move(path); }

private:
    TVraagBoxDlg& m_box;
    std::vector<std::string> m_lines;
    std::string m_handedFile;
};
