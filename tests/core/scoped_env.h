#pragma once

// Sets (or unsets) an environment variable for one test and restores it afterwards.

#include <cstdlib>
#include <optional>
#include <string>

namespace testsupport {

class ScopedEnv final {
public:
    /// A null value unsets the variable (on Windows an empty one does too).
    ScopedEnv(const char* name, const char* value) : m_name(name) {
        if (const char* old = std::getenv(name))
            m_old = old;
        set(value);
    }
    ~ScopedEnv() { set(m_old ? m_old->c_str() : nullptr); }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    void set(const char* value) {
#ifdef _WIN32
        _putenv_s(m_name, value ? value : "");
#else
        if (value)
            setenv(m_name, value, 1);
        else
            unsetenv(m_name);
#endif
    }

    const char* m_name;
    std::optional<std::string> m_old;
};

} // namespace testsupport
