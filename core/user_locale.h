#pragma once

#include <initializer_list>
#include <string>

// The user's locale. On Linux as POSIX reads it from the environment: the first of the named
// variables that is set and not empty wins. On Windows the user's default locale
// (GetUserDefaultLocaleName, "nl-NL") for both, whatever the environment holds.

namespace core {

/// The value of the first variable that is set and not empty; "" when there is none.
std::string localeFromEnvironment(std::initializer_list<const char*> variables);

/// The locale of the character type, which decides the 8-bit code page: LC_ALL, LC_CTYPE, LANG.
std::string ctypeLocaleFromEnvironment();

/// The locale of the collation: LC_ALL, LC_COLLATE, LANG.
std::string collateLocaleFromEnvironment();

} // namespace core
