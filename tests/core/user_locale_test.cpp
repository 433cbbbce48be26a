/*
 * Checks which locale name is chosen for character types and which for collation. Outside Windows
 * the names come from environment variables, and on Windows from the user's default locale,
 * whatever the variables hold. Each variable is held by a ScopedEnv, so its old value returns at
 * the end of the scope.
 */
#include "core/user_locale.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/core/scoped_env.h"

namespace {

using testsupport::ScopedEnv;

#ifndef _WIN32
TEST(UserLocale, TakesTheFirstVariableThatIsSetAndNotEmpty) {
    // A null pointer leaves the variable unset and "" sets it to nothing; both are passed over. In
    // the third row ctype falls through to LANG, nl_NL, while collate stops at LC_COLLATE, ru_RU.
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
#else
TEST(UserLocale, IsTheUsersDefaultLocaleWhateverTheEnvironmentSays) {
    // Wine takes the user's locale from LANG as the process starts: en_US.UTF-8 in the tests.
    ScopedEnv all("LC_ALL", "el_GR");
    ScopedEnv lang("LANG", "nl_NL");
    EXPECT_EQ(core::ctypeLocaleFromEnvironment(), "en-US");
    EXPECT_EQ(core::collateLocaleFromEnvironment(), "en-US");
}
#endif

TEST(UserLocale, LocaleFromEnvironmentTakesTheFirstSetAndNotEmpty) {
    ScopedEnv first("CESURIX_TEST_FIRST", "");
    ScopedEnv second("CESURIX_TEST_SECOND", "pl_PL");
    ScopedEnv third("CESURIX_TEST_THIRD", "nl_NL");
    EXPECT_EQ(core::localeFromEnvironment({"CESURIX_TEST_FIRST", "CESURIX_TEST_SECOND", "CESURIX_TEST_THIRD"}),
              "pl_PL");
    // With no usable variable in the list the result is an empty string, not an error.
    EXPECT_EQ(core::localeFromEnvironment({"CESURIX_TEST_FIRST"}), "");
}

} // namespace
