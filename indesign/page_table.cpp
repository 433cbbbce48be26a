/*
 * Keeps one running line total per run of containers on a page and finds a line by binary search,
 * so containers must be added in story order with totals that never fall.
 */
#include "indesign/page_table.h"

#include <algorithm>

void PageTable::addContainer(const std::string& name, int32_t runningTotal) {
    if (!m_entries.empty() && m_entries.back().name == name)
        m_entries.back().count = runningTotal;
    else
        m_entries.push_back({name, runningTotal});
}

PageTable::Location PageTable::lookup(int32_t line) const {
    if (m_entries.empty())
        return {};
    const auto it = std::lower_bound(m_entries.begin(), m_entries.end(), line,
                                     [](const PageTableEntry& e, int32_t n) { return e.count < n; });
    if (it == m_entries.end())
        return {&m_entries.back(), m_entries.back().count};
    return {&*it, it == m_entries.begin() ? 0 : std::prev(it)->count};
}
