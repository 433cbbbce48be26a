#pragma once

// Runs another program to completion, for the benchmarks that set the project's work beside
// what a user would do instead (a shell pipeline, a script, the project's own command line).

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

/// Wall and CPU time of one run (the CPU of the program and every child it waited for).
struct RunTimes {
    double wallSeconds = 0;
    double cpuSeconds = 0;
    bool ok = false;
};

/// Runs `argv` (argv[0] looked up in PATH) with stdout to `stdoutPath` and stderr to
/// /dev/null (its status texts would drown the table), the environment as
/// it is plus `extraEnvironment` ("NAME=value" entries). The arguments reach the program as
/// they are: no shell sees them unless argv[0] is one.
inline RunTimes runProgram(const std::vector<std::string>& argv, const std::string& stdoutPath,
                           const std::vector<std::string>& extraEnvironment = {}) {
    std::vector<char*> args;
    for (const std::string& arg : argv)
        args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    std::vector<std::string> names;
    for (const std::string& entry : extraEnvironment)
        names.push_back(entry.substr(0, entry.find('=') + 1));
    std::vector<char*> env;
    for (char** e = environ; *e; ++e)
        if (std::none_of(names.begin(), names.end(),
                         [e](const std::string& name) { return std::string(*e).rfind(name, 0) == 0; }))
            env.push_back(*e);
    for (const std::string& entry : extraEnvironment)
        env.push_back(const_cast<char*>(entry.c_str()));
    env.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, stdoutPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    RunTimes times;
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), env.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return times;
    int status = 0;
    rusage usage{};
    while (wait4(pid, &status, 0, &usage) < 0)
        if (errno != EINTR)
            return times;
    times.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    times.cpuSeconds = seconds(usage.ru_utime) + seconds(usage.ru_stime);
    times.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return times;
}

/// The median of a few figures (the middle one, the mean of the two middle ones).
inline double median(std::vector<double> values) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}
