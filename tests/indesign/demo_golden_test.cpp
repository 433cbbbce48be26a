// The demo book's check against the golden output that the Windows build's check over COM is
// held to as well (tests/data/com/demo_book).

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "tests/indesign/cli_run.h"

#ifdef CESURIX_CHECK_BIN

namespace {

namespace fs = std::filesystem;

TEST(DemoGolden, BookCheckGivesTheGoldenRowsFilesJournalAndCalls) {
    const fs::path golden = fs::path(CESURIX_TEST_DATA) / "com/demo_book";
    const fs::path session = fs::path(CESURIX_SOURCE_DIR) / "samples/demo/session.json";
    const fs::path out = fs::temp_directory_path() / ("cesurix-golden-" + std::to_string(::getpid()));
    fs::remove_all(out);
    const cli::CliRun run = cli::runCheck(CESURIX_CHECK_BIN, "--session " + cli::quoted(session.string()) +
                                                                 " --count-calls book --save --out " +
                                                                 cli::quoted(out.string()));
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, cli::readFile(golden / "rows.txt"));
    for (const char* name : {"hyphens.txt", "hyphs_perpage.txt", "hyphs_alphabetic.txt"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(cli::readFile(out / name), cli::readFile(golden / name));
    }
    // As the stand-in names a book's document: absolute and normal ("Z:\...\brood.indd" under wine).
    const std::string brood = fs::absolute(fs::path(CESURIX_SOURCE_DIR) / "samples/demo/brood.indd").lexically_normal().string();
    EXPECT_NE(run.err.find("host: open " + brood + " window=false\nstatus: Hyphenations from "
                           "document 3 story 1\nhost: close brood.indd save=no\n"),
              std::string::npos)
        << run.err;
    // The figures docs/windows.md reports; a change of the scan's calls shows here first.
    EXPECT_NE(run.err.find("calls: get 273, put 1, call 41, query 25, name 0; total 340\n"), std::string::npos)
        << run.err;
    fs::remove_all(out);
}

} // namespace

#endif
