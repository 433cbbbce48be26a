// The whole check over a document of arbitrary bytes: the document is read, opened as the
// active document of a host, and checked with the options the first byte picks, pages too.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "commands/check_commands.h"
#include "commands/program_state.h"
#include "host/session_reader.h"
#include "host/standin_host.h"

namespace {

class QuietWindow final : public CheckWindowPort {
public:
    void ShowStatus(const std::string&) override {}
    void UpdateButtons(bool) override {}
    void ShowCurrentWord() override {}
    void setEditText(const std::u16string&) override {}
    void processMessages() override {}
    void showProgress(int) override {}
    void hideProgress() override {}
    void setExitHint(const std::string&) override {}
    void startTimer(int) override {}
    void stopTimer() override {}
    void setBusy(bool) override {}
    void ShowWordList() override {}
};

class QuietMessages final : public MessagePort {
public:
    void AddLine(const std::string&) override {}
    void setAtCursor(bool) override {}
    int ShowError() override { return 1; }
    int ShowInfo() override { return 1; }
    int Ask() override { return 1; }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
    SessionModel session;
    try {
        session.documents.push_back(readDocumentText(text, "/nonexistent-cesurix-fuzz/fuzz.indd"));
    } catch (const SessionError&) {
        return 0;
    }
    session.activeDocument = 0;
    StandinHost host(std::move(session));

    ProgramState state;
    state.Include = {(data[0] & 1) != 0, (data[0] & 2) != 0, (data[0] & 4) != 0, (data[0] & 8) != 0};
    state.CollationLocale = "C";
    QuietWindow window;
    QuietMessages messages;
    commands::CheckEnvironment env{state, window, messages, &host};
    commands::ScanDocuments(env, std::nullopt, false);
    return 0;
}
