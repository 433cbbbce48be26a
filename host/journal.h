#pragma once

#include <functional>
#include <string>
#include <vector>

/// One thing the stand-in InDesign was asked to do that a user would see.
struct JournalEntry {
    enum class Kind { Open, Close, Select, Zoom, Script };
    Kind kind = Kind::Open;
    std::string document;     ///< Open: the path asked for; otherwise the document's name
    std::string objectPath;   ///< Select: how the object was reached ("story 3 line 12 word -1")
    std::string text;         ///< Select: the selected text; Script: the script (UTF-8)
    std::string option;       ///< Close: "no", "yes" or "ask"; Select: the option's four characters
    bool window = false;      ///< Open: with a window
    bool alreadyOpen = false; ///< Open: the document was open already
    int zoom = 0;             ///< Zoom: the new percentage

    /// One line: "open /x/ch2.indd window=false", "close ch2.indd save=no",
    /// "select ch1.indd story 3 line 12 word -1 \"ham\" repW", "zoom 250", "script app...".
    std::string line() const;
};

/// The record, in order, of what the host was asked to do.
class Journal final {
public:
    void add(JournalEntry entry);
    const std::vector<JournalEntry>& entries() const { return m_entries; }
    /// The entries' one-line forms.
    std::vector<std::string> lines() const;
    void clear() { m_entries.clear(); }
    /// Called with each new entry (the window build prints them).
    void setListener(std::function<void(const JournalEntry&)> listener) { m_listener = std::move(listener); }

private:
    std::vector<JournalEntry> m_entries;
    std::function<void(const JournalEntry&)> m_listener;
};
