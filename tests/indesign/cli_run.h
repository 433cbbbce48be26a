#pragma once

// Runs the built cesurix-check as a user runs it: through the shell on POSIX, by
// CreateProcessW on Windows.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace cli {

struct CliRun {
    int status = -1;
    std::string out;
    std::string err;
};

#ifdef _WIN32
/// The text as one word of a Windows command line, by the rules the C runtime splits it with.
inline std::string quoted(const std::string& text) {
    std::string out = "\"";
    size_t backslashes = 0;
    for (const char c : text) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        out.append(c == '"' ? backslashes * 2 + 1 : backslashes, '\\');
        backslashes = 0;
        out += c;
    }
    out.append(backslashes * 2, '\\');
    return out + "\"";
}
#else
/// The text as one single-quoted shell word.
inline std::string quoted(const std::string& text) {
    std::string out = "'";
    for (const char c : text)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}
#endif

inline std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

/// A file name of this run's own in the temporary folder.
inline std::filesystem::path temporaryFile(const std::string& suffix) {
    return std::filesystem::temp_directory_path() /
           ("cesurix-check-cli-" + std::to_string(std::random_device()()) + suffix);
}

#ifdef _WIN32
inline std::wstring wide(const std::string& text) {
    std::wstring out(text.size(), L'\0');
    out.resize(static_cast<size_t>(::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                                         out.data(), static_cast<int>(out.size()))));
    return out;
}

/// Runs cesurix-check with the arguments (already quoted), in the folder `cwd` when given,
/// outside any session of the environment. A run that hangs is ended after 30 s and fails
/// its test.
inline CliRun runCheck(const std::string& checkBinary, const std::string& arguments,
                       const std::filesystem::path& cwd = {}) {
    const std::filesystem::path outFile = temporaryFile(".out");
    const std::filesystem::path errFile = temporaryFile(".err");
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    const auto create = [&](const std::filesystem::path& file) {
        return ::CreateFileW(file.wstring().c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
    };
    HANDLE out = create(outFile);
    HANDLE err = create(errFile);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = INVALID_HANDLE_VALUE;
    startup.hStdOutput = out;
    startup.hStdError = err;
    std::wstring commandLine = wide(quoted(checkBinary) + " " + arguments);
    // The child inherits the environment without the session this process may run in.
    wchar_t saved[32768];
    const DWORD savedLength = ::GetEnvironmentVariableW(L"CESURIX_SESSION", saved, 32768);
    ::SetEnvironmentVariableW(L"CESURIX_SESSION", nullptr);
    PROCESS_INFORMATION process{};
    const bool started = ::CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                          cwd.empty() ? nullptr : cwd.wstring().c_str(), &startup, &process);
    if (savedLength > 0 && savedLength < 32768)
        ::SetEnvironmentVariableW(L"CESURIX_SESSION", saved);
    ::CloseHandle(out);
    ::CloseHandle(err);
    CliRun run;
    if (started) {
        if (::WaitForSingleObject(process.hProcess, 30000) != WAIT_OBJECT_0)
            ::TerminateProcess(process.hProcess, 124);
        ::WaitForSingleObject(process.hProcess, INFINITE);
        DWORD code = 0;
        if (::GetExitCodeProcess(process.hProcess, &code))
            run.status = static_cast<int>(code);
        ::CloseHandle(process.hProcess);
        ::CloseHandle(process.hThread);
    }
    // The program writes text mode on Windows: its lines end in CR LF.
    for (auto [file, text] : {std::pair{&outFile, &run.out}, std::pair{&errFile, &run.err}}) {
        std::string bytes = readFile(*file);
        for (const char c : bytes)
            if (c != '\r')
                text->push_back(c);
        // Wine may close the ended child's handle a moment late; a temporary file left is harmless.
        std::error_code ignored;
        std::filesystem::remove(*file, ignored);
    }
    return run;
}
#else
/// Runs cesurix-check with the arguments (already quoted), in the folder `cwd` when given,
/// outside any session of the environment. A run that hangs is ended by the timeout and fails
/// its test.
inline CliRun runCheck(const std::string& checkBinary, const std::string& arguments,
                       const std::filesystem::path& cwd = {}) {
    const std::filesystem::path errFile = temporaryFile(".err");
    const std::string command = (cwd.empty() ? std::string() : "cd " + quoted(cwd.string()) + " &&") +
                                " env -u CESURIX_SESSION timeout -k 5 30 " + quoted(checkBinary) + " " +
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
#endif

} // namespace cli
