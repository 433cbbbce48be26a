#pragma once

#include <cstdint>
#include <memory>

#include "core/hyphenrec.h"

/// The ordered occurrences of one word; owns its records. A slot can be emptied (its record
/// detached) so that the record can move to another list before the slot is deleted.
/// Kept small because a checked book holds one of these per occurrence: one slot lives inline.
class Treclist final {
public:
    Treclist() = default;
    ~Treclist();
    Treclist(const Treclist&) = delete;
    Treclist& operator=(const Treclist&) = delete;

    int count() const { return m_count; }
    /// The record at index, nullptr for an emptied slot. Throws ListError out of range.
    hyphenrec* record(int index) const {
        if (index < 0 || index >= m_count)
            throwOutOfRange(index);
        return slotArray()[index];
    }
    /// Where the record at index lies, to be fetched ahead of use; index must be in range.
    hyphenrec* const* slotAddress(int index) const { return slotArray() + index; }
    /// Room for `capacity` records in all, so that filling a list of known length grows it once.
    void reserve(int capacity);
    /// Appends a record at the end and takes it over.
    void add(std::unique_ptr<hyphenrec> rec);
    /// Detaches the record of a slot; the slot stays, holding nothing.
    std::unique_ptr<hyphenrec> empty(int index);
    /// Deletes a slot, releasing its record unless it was emptied.
    void remove(int index);

private:
    hyphenrec** slotArray() { return m_capacity <= 1 ? &m_inline : m_heap; }
    hyphenrec* const* slotArray() const { return m_capacity <= 1 ? &m_inline : m_heap; }
    void checkIndex(int index) const;
    [[noreturn]] static void throwOutOfRange(int index);

    union {
        hyphenrec* m_inline = nullptr;
        hyphenrec** m_heap;
    };
    int32_t m_count = 0;
    int32_t m_capacity = 1;
};
