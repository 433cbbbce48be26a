/*
 * Joins the monotonic clock's seconds and nanoseconds as 64-bit milliseconds, keeping the low 32
 * bits.
 */
#include "util/tick_count.h"

#include <time.h>

uint32_t TickCount() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const uint64_t ms =
        static_cast<uint64_t>(now.tv_sec) * 1000u + static_cast<uint64_t>(now.tv_nsec) / 1000000u;
    return static_cast<uint32_t>(ms);
}
