#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace core {

namespace detail {

// The hash of `count` units taken four to a 64-bit lane: lane(i, n) gives units i .. i + n - 1
// (n is 4 but for the last lane), unit i in the lowest 16 bits.
template <class Lane>
uint64_t hashLanes(size_t count, Lane lane) {
    constexpr uint64_t kFactor = 0x9E3779B97F4A7C15;
    uint64_t hash = count * kFactor;
    size_t i = 0;
    for (; i + 4 <= count; i += 4)
        hash = (hash ^ lane(i, size_t{4})) * kFactor;
    hash = (hash ^ lane(i, count - i)) * kFactor;
    hash ^= hash >> 32;
    hash *= kFactor;
    return hash ^ (hash >> 32);
}

} // namespace detail

/// A hash of `count` UTF-16 units, unitAt(i) for each i in turn, taken four to a 64-bit lane
/// (a word is a dozen units or two). unitAt may make each unit as it is asked for, as a reader
/// that lowercases a word while hashing it does, so that nothing written is read back. The
/// same units give the same hash however they were come by.
template <class UnitAt>
uint64_t HashUnits(size_t count, UnitAt unitAt) {
    return detail::hashLanes(count, [&](size_t i, size_t n) {
        uint64_t lane = 0;
        for (size_t k = 0; k < n; ++k)
            lane |= uint64_t{unitAt(i + k)} << (16 * k);
        return lane;
    });
}

/// HashUnits of a word's units, a whole lane read at once where the units lie in that order.
inline uint64_t HashUnits(std::u16string_view word) {
    const auto unitAt = [word](size_t i) { return word[i]; };
    if constexpr (std::endian::native != std::endian::little)
        return HashUnits(word.size(), unitAt);
    return detail::hashLanes(word.size(), [&](size_t i, size_t n) {
        uint64_t lane = 0;
        if (n == 4) {
            std::memcpy(&lane, word.data() + i, sizeof lane);
            return lane;
        }
        for (size_t k = 0; k < n; ++k)
            lane |= uint64_t{unitAt(i + k)} << (16 * k);
        return lane;
    });
}

} // namespace core
