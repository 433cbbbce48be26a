// The review of the demo's active document (rivers.indd) finds the bad breaks the layout tool
// placed there, each on its word and line, as docs/demo.md tells a new user to expect.

#include <filesystem>
#include <set>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "core/review_patterns.h"
#include "tests/indesign/cli_run.h"

#ifdef CESURIX_CHECK_BIN

namespace {

namespace fs = std::filesystem;

TEST(DemoReview, ThePlacedBreaksAreFlaggedOnTheirWords) {
    if (!core::BreakPatternsAvailable() || !core::OpenBreakPatterns("en_US"))
        GTEST_SKIP() << "no libhyphen or no en_US dictionary";
    const fs::path session = fs::path(CESURIX_SOURCE_DIR) / "samples/demo/session.json";
    const cli::CliRun run =
        cli::runCheck(CESURIX_CHECK_BIN, "--locale en_US.UTF-8 --session " + cli::quoted(session.string()) +
                                             " --review --pages -q active");
    ASSERT_EQ(run.status, 0) << run.err;
    std::set<std::string> rows;
    std::istringstream out(run.out);
    for (std::string row; std::getline(out, row);)
        rows.insert(row);
    const char* placed[] = {
        "crow!ded 1:7\tsuspect",      // the patterns allow crowd-ed only
        "a!long 1:10\tsuspect,short", // one letter before the break
        "gener!ations 1:14\tvaries",  // the same word broken two ways
        "genera!tions 1:44\tvaries",
        "enor!mous 1:49\tladder", // three lines in a row end in a break
        "regu!lated 1:50\tladder",    "dis!tribution 1:51\tladder",
        "melan!choly 1:60\tpage-end", // the last line of page 1
    };
    for (const char* row : placed)
        EXPECT_TRUE(rows.count(row)) << row << "\n" << run.out;
}

} // namespace

#endif
