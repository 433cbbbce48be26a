#pragma once

// The environment of a check and of the file commands, shared by this folder's tests.

#include <fstream>
#include <sstream>
#include <string>

#include "commands/check_commands.h"
#include "commands/list_commands.h"
#include "commands/program_state.h"
#include "tests/support/check_window_fakes.h"
#include "tests/support/port_fakes.h"

namespace checktest {

/// The whole file, as bytes.
inline std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}


/// The program state, the ports and the environment a check runs in; the window shows the
/// current word and the list as the real one does.
struct CheckRig {
    CheckRig() : state(&view), env{state, window, messages, nullptr} {
        window.onShowCurrentWord = [this] { commands::ShowCurrentWord(state, window); };
        window.onShowWordList = [this] { commands::ShowWordList(state, window); };
        messages.answer = 6; // the Yes button
    }
    CheckRig(const CheckRig&) = delete;
    CheckRig& operator=(const CheckRig&) = delete;

    testsupport::RecordingView view;
    ProgramState state;
    testsupport::RecordingCheckWindow window;
    testsupport::RecordingMessages messages;
    commands::CheckEnvironment env;
};

} // namespace checktest
