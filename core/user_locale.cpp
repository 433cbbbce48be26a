/*
 * Finds the user's locale name for character types and for collation, from the Windows setting or
 * from environment variables tried in order.
 */
#include "core/user_locale.h"

#include <cstdlib>

#ifdef _WIN32
#include <windows.h>
#endif

namespace core {

#ifdef _WIN32
namespace {

// Locale names are ASCII.
std::string userDefaultLocaleName() {
    wchar_t name[LOCALE_NAME_MAX_LENGTH];
    const int length = GetUserDefaultLocaleName(name, LOCALE_NAME_MAX_LENGTH);
    std::string narrow;
    // The length counts the closing null, so "nl-NL" reports 6 and five characters are copied; a
    // failed call reports 0 and leaves the name empty.
    for (int i = 0; i + 1 < length; ++i)
        narrow += static_cast<char>(name[i]);
    return narrow;
}

} // namespace
#endif

std::string localeFromEnvironment(std::initializer_list<const char*> variables) {
    for (const char* name : variables) {
        const char* value = std::getenv(name);
        if (value != nullptr && *value != '\0')
            return value;
    }
    return {};
}

std::string ctypeLocaleFromEnvironment() {
#ifdef _WIN32
    return userDefaultLocaleName();
#else
    return localeFromEnvironment({"LC_ALL", "LC_CTYPE", "LANG"});
#endif
}

std::string collateLocaleFromEnvironment() {
#ifdef _WIN32
    return userDefaultLocaleName();
#else
    return localeFromEnvironment({"LC_ALL", "LC_COLLATE", "LANG"});
#endif
}

} // namespace core
