#pragma once

#include <cstdint>
#include <string>

/// Calls through the automation interface, by kind: each one crosses to another process when
/// InDesign runs there. The stand-in host counts those it receives (not those a script makes
/// inside it); the COM backend counts those it sends.
struct CallCounts {
    uint64_t get = 0;
    uint64_t put = 0;
    uint64_t call = 0;
    uint64_t query = 0; ///< interface queries
    uint64_t name = 0;  ///< name lookups

    uint64_t total() const { return get + put + call + query + name; }
    /// "get 12, put 1, call 3, query 40, name 2; total 58".
    std::string line() const;
};
