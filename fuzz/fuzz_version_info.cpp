// Feeds arbitrary bytes to the version block reader as if they were an executable file.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "util/version_info.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view image(reinterpret_cast<const char*>(data), size);
    VersionInfoValueOfImage(image, "FileVersion");
    return 0;
}
