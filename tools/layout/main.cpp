// cesurix-layout: makes stand-in InDesign documents, books and sessions from prose.

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <string_view>

#include "tools/layout/demo.h"
#include "tools/layout/generator.h"

namespace {

// CESURIX_LAYOUT_TEXTS must be a string literal, since it is joined to its neighbours at compile
// time.
constexpr const char* kUsage =
    "Usage:\n"
    "  cesurix-layout demo OUTDIR [--texts DIR]\n"
    "      Lays out the demo texts (default: " CESURIX_LAYOUT_TEXTS ")\n"
    "      into the demo session in OUTDIR (samples/demo in the source tree).\n"
    "  cesurix-layout generate OUTDIR [--documents N] [--lines N] [--width N]\n"
    "                                 [--frame-lines N] [--seed N]\n"
    "      Writes a session with an open book of N documents (default 20) holding\n"
    "      the given number of story lines in all (default 1000000).\n"
    "  cesurix-layout --help\n";

// Returns the exit status so that main can report and leave in one statement; 2 marks wrong usage,
// 1 a failed run.
int usageError(const std::string& what) {
    std::fprintf(stderr, "cesurix-layout: %s\n%s", what.c_str(), kUsage);
    return 2;
}

// Accepts a whole decimal number from 0 up and leaves `value` alone on failure. "12x", an empty
// text and "-1" are refused.
bool readNumber(const char* text, long& value) {
    char* end = nullptr;
    // strtol sets errno on overflow but does not reset it on success, so an older error would
    // otherwise be taken for one.
    errno = 0;
    const long parsed = std::strtol(text, &end, 10);
    if (errno != 0 || end == text || *end != '\0' || parsed < 0) {
        return false;
    }
    value = parsed;
    return true;
}

} // namespace

int main(int argc, char** argv) {
    // Help that was asked for goes to stdout with status 0; a call without arguments gets the same
    // text on stderr with status 2.
    if (argc < 2 || std::string_view(argv[1]) == "--help" || std::string_view(argv[1]) == "-h") {
        std::fputs(kUsage, argc < 2 ? stderr : stdout);
        return argc < 2 ? 2 : 0;
    }
    const std::string_view command = argv[1];
    if (command != "demo" && command != "generate") {
        return usageError("unknown command \"" + std::string(command) + "\"");
    }
    // An option in place of the folder is caught here, so a folder whose name starts with "-" has
    // to be written as "./-name".
    if (argc < 3 || argv[2][0] == '-') {
        return usageError("missing OUTDIR");
    }
    const std::string outFolder = argv[2];
    std::string texts = CESURIX_LAYOUT_TEXTS;
    long documents = 20;
    long lines = 1'000'000;
    layout::GenerateOptions options;
    // Options come in pairs of name and value, and a repeated one overrides the earlier.
    for (int i = 3; i < argc; ++i) {
        const std::string_view option = argv[i];
        if (i + 1 >= argc) {
            return usageError("missing value after " + std::string(option));
        }
        const char* value = argv[++i];
        long number = 0;
        if (command == "demo" && option == "--texts") {
            texts = value;
            continue;
        }
        // The demo command has no option but --texts, so anything else ends here. For generate,
        // the value must be a number before its name is even looked at.
        if (command != "generate" || !readNumber(value, number)) {
            return usageError("bad option " + std::string(option) + " " + value);
        }
        // A number below an option's minimum fails its test and falls through to the last branch,
        // so "--width 7" is reported as a bad option.
        if (option == "--documents" && number >= 1) {
            documents = number;
        } else if (option == "--lines" && number >= 1) {
            lines = number;
        } else if (option == "--width" && number >= 8) {
            options.width = static_cast<int>(number);
        } else if (option == "--frame-lines" && number >= 1) {
            options.linesPerFrame = static_cast<int>(number);
        } else if (option == "--seed") {
            // The conversion keeps the low 32 bits, so seeds that differ by a multiple of 2^32 are
            // the same.
            options.seed = static_cast<std::uint32_t>(number);
        } else {
            return usageError("bad option " + std::string(option) + " " + value);
        }
    }
    try {
        // A steady clock is not moved by changes to the system time, so the duration cannot come
        // out negative.
        const auto started = std::chrono::steady_clock::now();
        if (command == "demo") {
            layout::writeDemo(texts, outFolder);
        } else {
            layout::writeGeneratedBook(outFolder, static_cast<int>(documents), lines, options);
        }
        const auto seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        std::fprintf(stderr, "Wrote %s in %.2f s\n", outFolder.c_str(), seconds);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "cesurix-layout: %s\n", error.what());
        return 1;
    }
    return 0;
}
