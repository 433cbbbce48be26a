#pragma once

#include <cstdint>

/// Milliseconds since an unspecified start (the monotonic clock), as a 32-bit value that
/// wraps: take differences as uint32_t, so they stay right across the wrap.
uint32_t TickCount();
