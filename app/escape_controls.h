#pragma once

#include <string>

/// The text with each control character (below 0x20, and 0x7F) written as \n, \r, \t or
/// \xNN, so that every line printed on stderr stays one line whatever a file name holds.
std::string EscapeControls(const std::string& text);
