#pragma once

#include <exception>
#include <thread>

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

} // namespace util
