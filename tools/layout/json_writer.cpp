/*
 * Turns documents, books and sessions into JSON text, and writes text to disk. The public builders
 * each grow one string by appending, so the helpers take `out` by reference and return nothing.
 * documentJson works from the outside in: pages and spreads first, then the stories, each with its
 * frames, tables and footnotes. Strings from the model reach the output through appendJsonString,
 * which does the quoting and escaping, while keys, brackets and commas are written as literals
 * around it. The builders touch no files, and writeTextFile knows nothing of JSON.
 */
#include "tools/layout/json_writer.h"

#include <cstdio>
#include <fstream>
#include <stdexcept>

namespace layout {
namespace {

void appendHexEscape(std::string& out, unsigned value) {
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "\\u%04X", value);
    out += buffer;
}

void appendLines(std::string& out, const std::vector<std::string>& lines, const char* indent) {
    out += '[';
    for (size_t i = 0; i < lines.size(); ++i) {
        out += i == 0 ? "\n" : ",\n";
        out += indent;
        appendJsonString(out, lines[i]);
    }
    // An empty list stays "[]" on one line.
    if (!lines.empty()) {
        out += '\n';
        // The closing bracket goes two columns left of the items: an indent of eight spaces puts
        // it after six. `indent` must therefore hold at least two characters, or the subtraction
        // wraps around.
        out.append(indent, std::char_traits<char>::length(indent) - 2);
    }
    out += ']';
}

void appendStringArray(std::string& out, const std::vector<std::string>& items) {
    out += '[';
    for (size_t i = 0; i < items.size(); ++i) {
        if (i != 0) {
            out += ", ";
        }
        appendJsonString(out, items[i]);
    }
    out += ']';
}

// The place decides which numbers are written; `index` is ignored for an anchored frame, and the
// anchor numbers for the other two.
void appendFrame(std::string& out, const Frame& frame) {
    out += "{ ";
    switch (frame.place) {
    case Frame::Place::Page:
        out += "\"page\": " + std::to_string(frame.index);
        break;
    case Frame::Place::Spread:
        out += "\"spread\": " + std::to_string(frame.index);
        break;
    case Frame::Place::Anchor:
        out += "\"anchor\": { \"story\": " + std::to_string(frame.anchorStory) +
               ", \"line\": " + std::to_string(frame.anchorLine) + " }";
        break;
    }
    out += ", \"lines\": " + std::to_string(frame.lines) + " }";
}

void appendStory(std::string& out, const Story& story) {
    out += "    {\n      \"lines\": ";
    appendLines(out, story.lines, "        ");
    out += ",\n      \"frames\": [";
    for (size_t i = 0; i < story.frames.size(); ++i) {
        out += i == 0 ? "\n        " : ",\n        ";
        appendFrame(out, story.frames[i]);
    }
    out += story.frames.empty() ? "]" : "\n      ]";
    // The "tables" and "footnotes" keys are left out when there are none, while "lines" and
    // "frames" are present even when empty.
    if (!story.tables.empty()) {
        out += ",\n      \"tables\": [";
        for (size_t t = 0; t < story.tables.size(); ++t) {
            out += t == 0 ? "\n        { \"cells\": [" : ",\n        { \"cells\": [";
            const auto& cells = story.tables[t].cells;
            for (size_t c = 0; c < cells.size(); ++c) {
                out += c == 0 ? "\n            { \"lines\": " : ",\n            { \"lines\": ";
                appendLines(out, cells[c].lines, "                ");
                out += " }";
            }
            out += "\n          ] }";
        }
        out += "\n      ]";
    }
    if (!story.footnotes.empty()) {
        out += ",\n      \"footnotes\": [";
        for (size_t f = 0; f < story.footnotes.size(); ++f) {
            out += f == 0 ? "\n        { \"lines\": " : ",\n        { \"lines\": ";
            appendLines(out, story.footnotes[f].lines, "            ");
            out += " }";
        }
        out += "\n      ]";
    }
    out += "\n    }";
}

} // namespace

void appendJsonString(std::string& out, std::string_view text) {
    out += '"';
    for (size_t i = 0; i < text.size(); ++i) {
        // Where char is signed, bytes from 0x80 up would be negative and pass for control
        // characters in the test below.
        const auto byte = static_cast<unsigned char>(text[i]);
        switch (byte) {
        case '"':
            out += "\\\"";
            continue;
        case '\\':
            out += "\\\\";
            continue;
        case '\r':
            out += "\\r";
            continue;
        case '\n':
            out += "\\n";
            continue;
        case '\t':
            out += "\\t";
            continue;
        default:
            break;
        }
        if (byte < 0x20 || byte == 0x7F) {
            appendHexEscape(out, byte);
        } else if (byte == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0xAD) {
            // C2 AD is U+00AD in UTF-8. The extra step skips the second byte, which would
            // otherwise follow the escape as a stray continuation byte.
            appendHexEscape(out, 0xAD);
            ++i;
        } else if (byte == 0xEF && i + 2 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0xBF &&
                   static_cast<unsigned char>(text[i + 2]) == 0xBC) {
            appendHexEscape(out, 0xFFFC);
            i += 2;
        } else {
            // Other multi-byte characters are copied byte by byte, so the result is valid UTF-8
            // only if `text` is.
            out += static_cast<char>(byte);
        }
    }
    out += '"';
}

std::string documentJson(const Document& document) {
    std::string out = "{\n  \"format\": \"cesurix-document/1\",\n";
    if (!document.language.empty()) {
        out += "  \"language\": ";
        appendJsonString(out, document.language);
        out += ",\n";
    }
    out += "  \"pages\": ";
    appendStringArray(out, document.pages);
    out += ",\n  \"spreads\": [";
    for (size_t s = 0; s < document.spreads.size(); ++s) {
        out += s == 0 ? "[" : ", [";
        for (size_t p = 0; p < document.spreads[s].size(); ++p) {
            out += (p == 0 ? "" : ", ") + std::to_string(document.spreads[s][p]);
        }
        out += ']';
    }
    out += "],\n  \"stories\": [";
    for (size_t i = 0; i < document.stories.size(); ++i) {
        out += i == 0 ? "\n" : ",\n";
        appendStory(out, document.stories[i]);
    }
    out += document.stories.empty() ? "]\n}\n" : "\n  ]\n}\n";
    return out;
}

std::string bookJson(const Book& book) {
    std::string out = "{ \"format\": \"cesurix-book/1\", \"contents\": ";
    appendStringArray(out, book.contents);
    out += " }\n";
    return out;
}

std::string sessionJson(const Session& session) {
    std::string out = "{\n  \"format\": \"cesurix-session/1\",\n  \"version\": ";
    appendJsonString(out, session.version);
    out += ",\n  \"windowTitles\": ";
    appendStringArray(out, session.windowTitles);
    out += ",\n  \"documents\": ";
    appendStringArray(out, session.documents);
    out += ",\n  \"activeDocument\": ";
    // The test is for presence, not value: index 0 is written as 0, and only an unset one as null.
    out += session.activeDocument ? std::to_string(*session.activeDocument) : "null";
    out += ",\n  \"books\": ";
    appendStringArray(out, session.books);
    out += "\n}\n";
    return out;
}

void writeTextFile(const std::filesystem::path& file, std::string_view text) {
    // Binary mode keeps "\n" a single byte on every platform. An existing file is emptied first; a
    // missing folder is not created.
    std::ofstream stream(file, std::ios::binary | std::ios::trunc);
    if (!stream) {
        throw std::runtime_error("cannot create " + file.string());
    }
    stream.write(text.data(), static_cast<std::streamsize>(text.size()));
    // Closing flushes the buffer, so a failure that shows up only then, such as a full disk, is
    // still caught by the check after it.
    stream.close();
    if (!stream) {
        throw std::runtime_error("cannot write " + file.string());
    }
}

} // namespace layout
