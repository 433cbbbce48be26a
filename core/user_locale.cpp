#include "core/user_locale.h"

#include <cstdlib>

namespace core {

std::string localeFromEnvironment(std::initializer_list<const char*> variables) {
    for (const char* name : variables) {
        const char* value = std::getenv(name);
        if (value != nullptr && *value != '\0')
            return value;
    }
    return {};
}

std::string ctypeLocaleFromEnvironment() {
    return localeFromEnvironment({"LC_ALL", "LC_CTYPE", "LANG"});
}

std::string collateLocaleFromEnvironment() {
    return localeFromEnvironment({"LC_ALL", "LC_COLLATE", "LANG"});
}

} // namespace core
