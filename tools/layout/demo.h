#pragma once

#include <filesystem>

namespace layout {

/// Lays out the demo texts of `textsFolder` (typesetting.txt, rivers.txt, brood.txt) and
/// writes the demo session into `outFolder`: the three documents, book.indb, session.json
/// and the list files under lists/. The same texts always give the same bytes. Throws
/// std::runtime_error (SourceError for a malformed text) naming the file at fault.
void writeDemo(const std::filesystem::path& textsFolder, const std::filesystem::path& outFolder);

} // namespace layout
