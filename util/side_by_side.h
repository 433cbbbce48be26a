#pragma once

#include <algorithm>
#include <cstddef>
#include <exception>
#include <thread>
#include <vector>

namespace util {

/// Runs `beside` on a thread of its own while `here` runs on this one, and returns when both
/// are done. A failure of either is thrown here once both have ended, this thread's first.
template <class Here, class Beside>
void RunSideBySide(Here&& here, Beside&& beside) {
    std::exception_ptr besideFailed;
    std::thread thread([&] {
        try {
            beside();
        } catch (...) {
            besideFailed = std::current_exception();
        }
    });
    try {
        here();
    } catch (...) {
        thread.join();
        throw;
    }
    thread.join();
    if (besideFailed)
        std::rethrow_exception(besideFailed);
}

/// Sorts `items` by `less` as std::sort does. From `sideBySideFrom` items on, the two halves
/// are sorted side by side and then merged; below it the thread costs more than it saves.
template <class T, class Less>
void SortInHalves(std::vector<T>& items, Less less, size_t sideBySideFrom = 16384) {
    if (items.size() < sideBySideFrom) {
        std::sort(items.begin(), items.end(), less);
        return;
    }
    const auto half = items.begin() + static_cast<std::ptrdiff_t>(items.size() / 2);
    RunSideBySide([&] { std::sort(items.begin(), half, less); }, [&] { std::sort(half, items.end(), less); });
    std::vector<T> merged(items.size());
    std::merge(items.begin(), half, half, items.end(), merged.begin(), less);
    items = std::move(merged);
}

} // namespace util
