#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "indesign/automation.h"

namespace indesign {

/// The index in `languages` of the story's applied language, by its dictionary name (the
/// InDesign name itself when the table has none for it); a new one is added. 0 (the locale's
/// language) when the story names none or cannot say, or when `languages` is full.
uint8_t StoryLanguage(const ObjectRef& story, std::vector<std::string>& languages);

} // namespace indesign
