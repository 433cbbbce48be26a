#pragma once

#include <string>
#include <string_view>

/// The text inside a single-quoted JavaScript string literal that reads as `text`: backslash
/// and quote get a backslash, and every character that could end the literal or change what
/// follows (control characters, U+2028, U+2029) is written as \uXXXX.
std::u16string EscapeScriptString(std::u16string_view text);

/// The script that returns all line texts of story `storyIndex` (0-based) of the open document
/// named `fileName`: app.documents.item('<name>').stories[<n>].lines.everyItem().contents
std::u16string StoryLinesScript(std::u16string_view fileName, int storyIndex);

/// The script that returns all line texts of story `storyIndex` of the open document at
/// `documentIndex` of the documents collection, both 0-based as the script's collections count:
/// app.documents[<i>].stories[<n>].lines.everyItem().contents
std::u16string StoryLinesScriptAt(int documentIndex, int storyIndex);

/// The same for footnote `footnoteIndex` of that story, and for cell `cellIndex` of its table
/// `tableIndex`, all 0-based: app.documents[<i>].stories[<n>].footnotes[<f>].lines.everyItem().contents
/// and app.documents[<i>].stories[<n>].tables[<t>].cells[<c>].lines.everyItem().contents
std::u16string FootnoteLinesScriptAt(int documentIndex, int storyIndex, int footnoteIndex);
std::u16string CellLinesScriptAt(int documentIndex, int storyIndex, int tableIndex, int cellIndex);

/// The part of a path after its last '/'.
std::u16string FileNameOfPath(std::u16string_view path);
