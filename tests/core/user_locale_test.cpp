#include "core/user_locale.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace {

// Sets (or unsets) an environment variable for one test and restores it afterwards.
class ScopedEnv final {
public:
    ScopedEnv(const char* name, const char* value) : m_name(name) {
        if (const char* old = std::getenv(name))
            m_old = old;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedEnv() {
        if (m_old)
            setenv(m_name, m_old->c_str(), 1);
        else
            unsetenv(m_name);
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* m_name;
    std::optional<std::string> m_old;
};

TEST(UserLocale, TakesTheFirstVariableThatIsSetAndNotEmpty) {
    struct Case {
        const char* lcAll;
        const char* lcCtype;
        const char* lcCollate;
        const char* lang;
        const char* ctype;
        const char* collate;
    } cases[] = {
        {"el_GR", "pl_PL", "ru_RU", "nl_NL", "el_GR", "el_GR"},
        {"", "pl_PL", "ru_RU", "nl_NL", "pl_PL", "ru_RU"},
        {nullptr, nullptr, "ru_RU", "nl_NL", "nl_NL", "ru_RU"},
        {nullptr, "", "", "nl_NL", "nl_NL", "nl_NL"},
        {nullptr, nullptr, nullptr, nullptr, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("LC_ALL=") + (c.lcAll ? c.lcAll : "(unset)"));
        ScopedEnv all("LC_ALL", c.lcAll);
        ScopedEnv ctype("LC_CTYPE", c.lcCtype);
        ScopedEnv collate("LC_COLLATE", c.lcCollate);
        ScopedEnv lang("LANG", c.lang);
        EXPECT_EQ(core::ctypeLocaleFromEnvironment(), c.ctype);
        EXPECT_EQ(core::collateLocaleFromEnvironment(), c.collate);
    }
}

} // namespace
