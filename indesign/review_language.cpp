/*
 * Turns a story's language into a small index into a list shared by the caller's stories. Names
 * are only ever appended, so an index handed out earlier keeps its meaning.
 */
#include "indesign/review_language.h"

#include <algorithm>

#include "core/review_patterns.h"
#include "util/utf.h"

namespace indesign {

namespace {

// The index is returned as uint8_t, so 256 entries use up its values 0 to 255.
constexpr size_t kMostLanguages = 256;

/// The story's applied language name: InDesign gives a language object with its name; a host
/// may give the name itself.
std::u16string appliedLanguageName(const ObjectRef& story) {
    const Variant language = story->get("AppliedLanguage");
    if (language.type() == Variant::Type::Object)
        return language.toObject()->get("Name").toText();
    return language.toText();
}

} // namespace

uint8_t StoryLanguage(const ObjectRef& story, std::vector<std::string>& languages) {
    std::u16string name;
    try {
        name = appliedLanguageName(story);
    } catch (const AutomationError&) {
        return 0;
    }
    if (name.empty())
        return 0;
    std::string dictionary = core::DictionaryOfLanguageName(name);
    if (dictionary.empty())
        dictionary = utf16ToUtf8(name);
    // Fills position 0 first, so the first language gets index 1 and 0 stays free for the
    // fallback.
    if (languages.empty())
        languages.emplace_back();
    const auto found = std::find(languages.begin(), languages.end(), dictionary);
    if (found != languages.end())
        return static_cast<uint8_t>(found - languages.begin());
    // Tested after the search, so a language already listed still gets its index when the list is
    // full.
    if (languages.size() >= kMostLanguages)
        return 0;
    languages.push_back(dictionary);
    return static_cast<uint8_t>(languages.size() - 1);
}

} // namespace indesign
