#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "tools/layout/hyphenator.h"
#include "tools/layout/model.h"

namespace layout {

/// Shape of generated documents: prose from a fixed vocabulary, hyphenated for real.
struct GenerateOptions {
    int width = 40;           // characters per line
    int linesPerFrame = 40;   // one frame per page
    int storyLines = 2000;    // lines of the longest stories; shorter ones are mixed in
    int linesPerTable = 400;  // a table every this many story lines
    int linesPerFootnote = 60;
    std::uint32_t seed = 1;
    std::string patterns = kEnglishPatterns;
};

/// A document of about `lines` story lines (at least one story of at least one line),
/// with frames on pages, tables and footnotes. The same arguments give the same document.
Document generateDocument(long lines, Hyphenator& hyphenator, const GenerateOptions& options = {},
                          std::uint32_t documentSeed = 0);

/// Writes into `folder` (created when missing) a session "session.json" with the open book
/// "book.indb" of `documents` documents "docNN.indd" holding `totalLines` story lines in
/// all; every other document, from the first, is open in the session and the first one is
/// active. Throws std::runtime_error when a file cannot be written.
void writeGeneratedBook(const std::filesystem::path& folder, int documents = 20, long totalLines = 1'000'000,
                        const GenerateOptions& options = {});

} // namespace layout
