// cesurix-standin: the stand-in InDesign of a session as a COM local server (Windows).

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <string>

#include "app/escape_controls.h"
#include "host/com_server.h"
#include "host/session_model.h"
#include "host/standin_host.h"
#include "util/utf.h"

namespace {

// Goes to stdout for --help, and to stderr after the error line for a wrong or missing argument,
// so a caller that reads stdout sees it only when it asked for it.
const char* const kUsage =
    R"(Usage:
  cesurix-standin [--count-calls] --session FILE   serve the session's InDesign until stopped
  cesurix-standin /RegServer                       register the InDesign ProgIDs and the type library
  cesurix-standin /UnregServer                     remove them again

While it serves, other programs reach it as InDesign ("InDesign.Application.CS2" to "CS5",
through the running-object table). It stops on the application's method Quit, when the
named event "cesurix-standin-stop" is set, or on Ctrl+C. The host's opens, closes,
selections and zooms go to stderr as "host: ..." lines; with --count-calls (or
$CESURIX_COUNT_CALLS set and not empty) the calls it received, by kind, at the end.
)";

// The name must be given in lower case, because only arg is folded. One leading slash or dash is
// dropped, or two characters if the second is a dash: "/RegServer", "-regserver" and "--REGSERVER"
// all match "regserver".
bool sameSwitch(const std::string& arg, const char* name) {
    if (arg.size() < 2 || (arg[0] != '/' && arg[0] != '-'))
        return false;
    const std::string rest = arg.substr(arg[1] == '-' ? 2 : 1);
    std::string lower;
    // Folds A to Z only, so the match does not depend on the locale.
    for (char c : rest)
        lower += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return lower == name;
}

std::u16string executablePath() {
    // Windows paths end at 32,767 characters even in their extended form, so with the terminator
    // this buffer holds the longest one.
    std::u16string path(32768, u'\0');
    const DWORD length = GetModuleFileNameW(nullptr, reinterpret_cast<wchar_t*>(path.data()),
                                            static_cast<DWORD>(path.size()));
    // The returned length leaves out the terminator. If the call fails it is 0 and the path comes
    // back empty.
    path.resize(length);
    return path;
}

// Returns 0 after a normal stop and 1 if the session cannot be loaded or the server throws. The
// host is declared outside both try blocks, so it outlives the server that works on it and its
// call counts can still be read afterwards.
int serve(const std::string& sessionPath, bool countCalls) {
    std::unique_ptr<StandinHost> host;
    try {
        host = StandinHost::load(sessionPath);
    } catch (const SessionError& error) {
        std::fprintf(stderr, "error: %s\n", EscapeControls(error.what()).c_str());
        return 1;
    }
    // Set before the server exists, so the first call from outside is already reported. Script
    // entries are left out, and each line is flushed so that a program reading stderr sees it at
    // once.
    host->journal().setListener([](const JournalEntry& entry) {
        if (entry.kind != JournalEntry::Kind::Script) {
            std::fprintf(stderr, "host: %s\n", EscapeControls(entry.line()).c_str());
            std::fflush(stderr);
        }
    });
    try {
        standin::ComServer server(*host);
        std::fprintf(stderr, "standin: serving %s as InDesign CS2 to CS5\n", EscapeControls(sessionPath).c_str());
        std::fflush(stderr);
        // Control stays here while serving. An exception skips both the counts and the "stopped"
        // line.
        server.run();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "error: %s\n", EscapeControls(error.what()).c_str());
        return 1;
    }
    if (countCalls)
        std::fprintf(stderr, "calls: %s\n", host->calls().line().c_str());
    std::fprintf(stderr, "standin: stopped\n");
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    std::string session;
    const char* fromEnvironment = std::getenv("CESURIX_COUNT_CALLS");
    // Set but empty counts as not set, while any other value turns counting on, even "0".
    bool countCalls = fromEnvironment && *fromEnvironment;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Acts at once and ends the program: a session given earlier is ignored and later
        // arguments are not read.
        if (sameSwitch(arg, "regserver") || sameSwitch(arg, "unregserver")) {
            const bool unregister = sameSwitch(arg, "unregserver");
            const std::string fault =
                unregister ? standin::UnregisterServer() : standin::RegisterServer(executablePath());
            // An empty text means success, otherwise it is the message to show.
            if (!fault.empty()) {
                std::fprintf(stderr, "error: %s\n", EscapeControls(fault).c_str());
                return 1;
            }
            return 0;
        }
        // As the last argument, --session has no value and falls through to the "unexpected
        // argument" branch. The next argument is taken as the file whatever it looks like, and if
        // the switch is repeated the last file wins.
        if (arg == "--session" && i + 1 < argc) {
            session = argv[++i];
        } else if (arg == "--count-calls") {
            countCalls = true;
        } else if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        } else {
            std::fprintf(stderr, "cesurix-standin: unexpected argument %s\n\n%s", EscapeControls(arg).c_str(), kUsage);
            return 2;
        }
    }
    if (session.empty()) {
        std::fprintf(stderr, "cesurix-standin: no session given\n\n%s", kUsage);
        return 2;
    }
    return serve(session, countCalls);
}
