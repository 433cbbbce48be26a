/*
 * Keeps an ordered run of owned record pointers, the first inside the object itself and more in a
 * heap array once capacity passes one. Capacity alone decides which of the two shares the storage
 * at any moment, so growing, adding and destroying all test it.
 */
#include "core/treclist.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "core/list_error.h"

ListError::ListError(long long index)
    : std::out_of_range("List index out of bounds (" + std::to_string(index) + ")"), m_index(index) {}

Treclist::~Treclist() {
    hyphenrec** s = slotArray();
    for (int i = 0; i < m_count; ++i)
        delete s[i];
    if (m_capacity > 1)
        delete[] m_heap;
}

void Treclist::checkIndex(int index) const {
    if (index < 0 || index >= m_count)
        throw ListError(index);
}

void Treclist::throwOutOfRange(int index) {
    throw ListError(index);
}

void Treclist::reserve(int capacity) {
    if (capacity <= m_capacity)
        return;
    auto** grown = new hyphenrec*[static_cast<size_t>(capacity)];
    std::copy_n(slotArray(), m_count, grown);
    if (m_capacity > 1)
        delete[] m_heap;
    // Written only after the copy, because m_heap overlays m_inline and would overwrite a single
    // inline record.
    m_heap = grown;
    m_capacity = capacity;
}

void Treclist::add(std::unique_ptr<hyphenrec> rec) {
    if (m_count == m_capacity)
        reserve(m_capacity * 2);
    slotArray()[m_count++] = rec.release();
}

std::unique_ptr<hyphenrec> Treclist::empty(int index) {
    checkIndex(index);
    hyphenrec*& slot = slotArray()[index];
    std::unique_ptr<hyphenrec> detached(slot);
    slot = nullptr;
    return detached;
}

void Treclist::remove(int index) {
    checkIndex(index);
    hyphenrec** s = slotArray();
    delete s[index];
    // With four records and index 1, slots 2 and 3 move down to 1 and 2.
    std::move(s + index + 1, s + m_count, s + index);
    --m_count;
}
