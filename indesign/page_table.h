#pragma once

#include <cstdint>
#include <string>
#include <vector>

/// One run of a story's text containers on one page: the page's name and the number of story
/// lines in all containers up to and including the run's last one.
struct PageTableEntry {
    std::string name; ///< UTF-8
    int32_t count = 0;

    bool operator==(const PageTableEntry&) const = default;
};

/// The pages of one story's containers, in container order. A page met again after another
/// page gets a new entry.
class PageTable final {
public:
    /// Adds a container lying on page `name` that ends after `runningTotal` story lines.
    void addContainer(const std::string& name, int32_t runningTotal);

    /// Where story line n (1-based) lies: the first entry whose count is n or more, and the
    /// count of the entry before it. Past the last container: the last entry, with its own
    /// count as the base.
    struct Location {
        const PageTableEntry* entry = nullptr; ///< null only for an empty table
        int32_t base = 0;
    };
    Location lookup(int32_t line) const;

    const std::vector<PageTableEntry>& entries() const { return m_entries; }
    bool empty() const { return m_entries.empty(); }

private:
    std::vector<PageTableEntry> m_entries;
};
