#include "core/word_list.h"

#include <algorithm>
#include <functional>
#include <new>
#include <numeric>

#include "core/list_error.h"

void TMyStringList::checkIndex(int index) const {
    if (index < 0 || index >= count())
        throw ListError(index);
}

void TMyStringList::checkInsertIndex(int index) const {
    if (index < 0 || index > count())
        throw ListError(index);
}

const std::u16string& TMyStringList::word(int index) const {
    checkIndex(index);
    return at(index).word;
}

void TMyStringList::putWord(int index, std::u16string word) {
    checkIndex(index);
    m_mergedBy = nullptr;
    at(index).word = std::move(word);
}

Treclist* TMyStringList::occurrences(int index) const {
    checkIndex(index);
    return at(index).occurrences.get();
}

int TMyStringList::add(std::u16string word, std::unique_ptr<Treclist> occurrences) {
    const int index = count();
    if (m_gapLength == 0) {
        // A full list grows at its end as a vector does, without making empty entries ahead
        // (a check appends a million).
        m_mergedBy = nullptr;
        m_entries.push_back(Entry{std::move(word), std::move(occurrences)});
        return index;
    }
    insert(index, std::move(word), std::move(occurrences));
    return index;
}

void TMyStringList::insert(int index, std::u16string word, std::unique_ptr<Treclist> occurrences) {
    checkInsertIndex(index);
    m_mergedBy = nullptr;
    if (m_gapLength == 0)
        growGap(std::max<size_t>(16, m_entries.size()));
    moveGapTo(index);
    m_entries[m_gapStart++] = Entry{std::move(word), std::move(occurrences)};
    --m_gapLength;
}

void TMyStringList::remove(int index) {
    checkIndex(index);
    moveGapTo(index);
    m_entries[m_gapStart + m_gapLength] = Entry{};
    ++m_gapLength;
}

std::unique_ptr<Treclist> TMyStringList::takeOccurrences(int index) {
    checkIndex(index);
    return std::move(at(index).occurrences);
}

// Released as clear() releases them, so that the records a later list makes lie side by side.
TMyStringList::~TMyStringList() {
    releaseInAddressOrder();
}

void TMyStringList::clear() {
    m_mergedBy = nullptr;
    ++m_clearCount;
    releaseInAddressOrder();
    m_entries.clear();
    m_gapStart = 0;
    m_gapLength = 0;
}

void TMyStringList::releaseInAddressOrder() {
    // After a merge the records of a word lie anywhere in memory. Released in list order, the
    // storage would hand them out again in that scattered order, and the heap would jump about
    // for each list of records. Sorted by address, the same releases walk memory once, and the
    // next records made lie side by side.
    size_t recordCount = 0;
    size_t listCount = 0;
    for (const Entry& entry : m_entries)
        if (entry.occurrences) {
            ++listCount;
            recordCount += static_cast<size_t>(entry.occurrences->count());
        }
    std::vector<hyphenrec*> records;
    std::vector<Treclist*> lists;
    try {
        records.reserve(recordCount);
        lists.reserve(listCount);
    } catch (const std::bad_alloc&) {
        return; // released in list order instead
    }
    for (Entry& entry : m_entries) {
        if (!entry.occurrences)
            continue;
        Treclist* occurrences = entry.occurrences.release();
        for (int k = 0; k < occurrences->count(); ++k)
            if (hyphenrec* rec = occurrences->empty(k).release())
                records.push_back(rec);
        lists.push_back(occurrences);
    }
    std::sort(records.begin(), records.end(), std::less<>());
    for (hyphenrec* rec : records)
        delete rec;
    std::sort(lists.begin(), lists.end(), std::less<>());
    for (Treclist* occurrences : lists)
        delete occurrences;
}

void TMyStringList::reserve(int entries) {
    const size_t wanted = static_cast<size_t>(std::max(entries, 0));
    if (wanted > static_cast<size_t>(count()) + m_gapLength)
        growGap(wanted - count() - m_gapLength);
}

void TMyStringList::moveGapTo(size_t position) {
    if (m_gapLength == 0) {
        // Nothing to shift; moving entries onto themselves would empty them.
        m_gapStart = position;
        return;
    }
    if (position < m_gapStart) {
        std::move_backward(m_entries.begin() + position, m_entries.begin() + m_gapStart,
                           m_entries.begin() + m_gapStart + m_gapLength);
    } else if (position > m_gapStart) {
        std::move(m_entries.begin() + m_gapStart + m_gapLength,
                  m_entries.begin() + position + m_gapLength, m_entries.begin() + m_gapStart);
    }
    m_gapStart = position;
}

void TMyStringList::growGap(size_t minimumLength) {
    moveGapTo(count());
    m_entries.resize(m_entries.size() + minimumLength);
    m_gapLength += minimumLength;
}

void TMyStringList::closeGap() {
    moveGapTo(count());
    m_entries.resize(count());
    m_gapLength = 0;
}

void TMyStringList::sortBy(const std::function<int(int, int)>& compare) {
    if (count() < 2)
        return;
    std::vector<int> order(count());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&](int a, int b) { return compare(a, b) < 0; });
    reorder(order);
}

void TMyStringList::reorder(const std::vector<int>& order) {
    m_mergedBy = nullptr;
    closeGap();
    if (order.size() != m_entries.size())
        throw ListError(static_cast<long long>(order.size()));
    std::vector<Entry> sorted;
    sorted.reserve(m_entries.size());
    for (int from : order)
        sorted.push_back(std::move(m_entries.at(from)));
    m_entries = std::move(sorted);
}
