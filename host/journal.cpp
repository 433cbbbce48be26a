/*
 * Stores what the host did as structured entries and turns them into single text lines on request.
 * Escaping happens at that point, so stored entries and the listener keep the raw text.
 */
#include "host/journal.h"

namespace {

// Keeps an entry on one line whatever the text holds.
std::string oneLine(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '\r':
            out += "\\r";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\t':
            out += "\\t";
            break;
        // Escaped too, so a backslash followed by n in the text stays distinct from a line break.
        case '\\':
            out += "\\\\";
            break;
        case '"':
            out += "\\\"";
            break;
        default:
            out += c;
        }
    }
    return out;
}

} // namespace

std::string JournalEntry::line() const {
    switch (kind) {
    case Kind::Open:
        return "open " + document + " window=" + (window ? "true" : "false") +
               (alreadyOpen ? " (already open)" : "");
    case Kind::Close:
        return "close " + document + " save=" + option;
    case Kind::Select:
        return "select " + document + " " + objectPath + " \"" + oneLine(text) + "\" " + option;
    case Kind::Zoom:
        return "zoom " + std::to_string(zoom);
    case Kind::Script: {
        std::string script = text;
        // Scripts are flattened, not escaped: each CR or LF becomes one space, so a CRLF pair
        // leaves two.
        for (char& c : script)
            if (c == '\n' || c == '\r')
                c = ' ';
        return "script " + script;
    }
    }
    return {};
}

void Journal::add(JournalEntry entry) {
    m_entries.push_back(std::move(entry));
    // Runs after the entry is stored and passes a reference into the vector, which a later add or
    // clear can invalidate.
    if (m_listener)
        m_listener(m_entries.back());
}

std::vector<std::string> Journal::lines() const {
    std::vector<std::string> out;
    out.reserve(m_entries.size());
    for (const JournalEntry& entry : m_entries)
        out.push_back(entry.line());
    return out;
}
