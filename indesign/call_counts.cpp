#include "indesign/call_counts.h"

std::string CallCounts::line() const {
    return "get " + std::to_string(get) + ", put " + std::to_string(put) + ", call " + std::to_string(call) +
           ", query " + std::to_string(query) + ", name " + std::to_string(name) + "; total " +
           std::to_string(total());
}
