#pragma once

// Runs the built cesurix-check as a user runs it, through the shell.

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <unistd.h>

namespace cli {

struct CliRun {
    int status = -1;
    std::string out;
    std::string err;
};

/// The text as one single-quoted shell word.
inline std::string quoted(const std::string& text) {
    std::string out = "'";
    for (const char c : text)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

inline std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

/// Runs `shellPrefix` (shell commands ending in ";" or "&&", or empty), then cesurix-check with
/// the arguments (already quoted), outside any session of the environment. A run that hangs is
/// ended by the timeout and fails its test.
inline CliRun runCheck(const std::string& checkBinary, const std::string& arguments,
                       const std::string& shellPrefix = {}) {
    const std::filesystem::path errFile =
        std::filesystem::temp_directory_path() / ("cesurix-check-cli-" + std::to_string(::getpid()) + ".err");
    const std::string command = shellPrefix + " env -u CESURIX_SESSION timeout -k 5 30 " + quoted(checkBinary) + " " +
                                arguments + " 2>" + quoted(errFile.string());
    CliRun run;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        return run;
    char buffer[4096];
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        run.out.append(buffer, n);
    const int status = ::pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.err = readFile(errFile);
    std::filesystem::remove(errFile);
    return run;
}

} // namespace cli
