#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

#include "tools/layout/model.h"

namespace layout {

class Hyphenator;

/// A fault in a source text, with the line number where it lies.
class SourceError final : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// Lays out a source text (the markup of tools/layout/texts/README.md: "@" headers for the
/// document, stories, inline and pasteboard stories and tables; "{fn ...}" footnotes; "{box}"
/// anchors; "~" discretionary hyphens) into a document with pages, spreads and frames.
/// Throws SourceError for a malformed source.
Document buildDocument(std::string_view source, Hyphenator& hyphenator);

/// "i", "ii", ... for front pages.
std::string romanNumeral(int number);

} // namespace layout
