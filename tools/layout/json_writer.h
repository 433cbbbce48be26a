#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "tools/layout/model.h"

namespace layout {

/// The file texts, one line of a story, cell or footnote per line of JSON so that a
/// person can read the line breaks in the file itself.
std::string documentJson(const Document& document);
std::string bookJson(const Book& book);
std::string sessionJson(const Session& session);

/// A JSON string literal; control characters, U+00AD and U+FFFC as \u escapes.
void appendJsonString(std::string& out, std::string_view text);

/// Writes the text whole; throws std::runtime_error naming the file when that fails.
void writeTextFile(const std::filesystem::path& file, std::string_view text);

} // namespace layout
