// The whole check over a document of arbitrary bytes: the document is read, opened as the
// active document of a host, and checked with the options the first byte picks, pages too.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "commands/check_commands.h"
#include "commands/program_state.h"
#include "host/session_reader.h"
#include "host/standin_host.h"
#include "tests/support/check_window_fakes.h"
#include "tests/support/port_fakes.h"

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
    testsupport::NullCheckWindow window;
    testsupport::NullMessages messages(1);
    commands::CheckEnvironment env{state, window, messages, &host};
    commands::ScanDocuments(env, std::nullopt, false);
    return 0;
}
