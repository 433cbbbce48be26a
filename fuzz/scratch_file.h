#pragma once

#include <cstdlib>
#include <string>

#include <unistd.h>

namespace fuzzsupport {

// One file for the whole run, rewritten for every input and removed at exit. `name` is a
// mkstemp template that lives as long as the program.
inline const std::string& scratchFile(char* name) {
    static char* made = nullptr;
    static const std::string path = [name] {
        const int fd = ::mkstemp(name);
        if (fd < 0)
            std::abort();
        ::close(fd);
        made = name;
        std::atexit([] { ::unlink(made); });
        return std::string(name);
    }();
    return path;
}

} // namespace fuzzsupport
