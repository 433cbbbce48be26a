#pragma once

#include <stdexcept>

/// Raised by list operations given an index outside the list.
class ListError final : public std::out_of_range {
public:
    /// Message: "List index out of bounds (<index>)".
    explicit ListError(long long index);
    long long index() const { return m_index; }

private:
    long long m_index;
};
