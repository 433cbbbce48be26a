// cesurix-check run as a user runs it on list files that are damaged, plain, old or odd.

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/indesign/cli_run.h"

#ifdef CESURIX_CHECK_BIN

namespace {

namespace fs = std::filesystem;
using cli::quoted;
using cli::readFile;

std::string utf16le(const std::u16string& text) {
    std::string bytes = "\xFF\xFE";
    for (const char16_t unit : text) {
        bytes.push_back(static_cast<char>(unit & 0xFF));
        bytes.push_back(static_cast<char>(unit >> 8));
    }
    return bytes;
}

// A fresh folder per test, removed afterwards.
class ListFilesCli : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        m_folder = fs::temp_directory_path() /
                   (std::string("cesurix_list_files_cli_") + info->name() + "_" + std::to_string(std::random_device()()));
        fs::remove_all(m_folder);
        fs::create_directories(m_folder);
    }
    void TearDown() override { fs::remove_all(m_folder); }

    std::string path(const std::string& name) const { return (m_folder / name).string(); }
    std::string write(const std::string& name, const std::string& bytes) const {
        fs::create_directories((m_folder / name).parent_path());
        std::ofstream(path(name), std::ios::binary) << bytes;
        return path(name);
    }
    std::vector<std::string> namesIn(const std::string& folder) const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(m_folder / folder))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    static cli::CliRun run(const std::string& arguments) { return cli::runCheck(CESURIX_CHECK_BIN, arguments); }

    fs::path m_folder;
};

// A work file whose first record line is damaged is no word list: the load fails. (That a
// --save after it leaves the files alone is the check command's part.)
TEST_F(ListFilesCli, DamagedWorkFileFailsToLoad) {
    for (const std::u16string first : {u"3:12:-1:-1:-1:-1:7:5:-1", u"3:1x:-1:-1:-1:-1:7:5:-1:-1"}) {
        const std::string damaged = write("damaged.txt", utf16le(u"hyp!hen\r\n" + first + u"\r\nre!cord\r\n" +
                                                                   u"1:2:-1:-1:-1:-1:iv:3:-1:-1\r\n"));
        const cli::CliRun load = run("open " + quoted(damaged));
        EXPECT_EQ(load.status, 1) << load.err;
        EXPECT_NE(load.err.find("error: Cannot load damaged.txt!\n"), std::string::npos) << load.err;
        EXPECT_EQ(load.out, "");
    }
}

// The words of a plain list reach the work file, which opens as the same list and saves as
// the same bytes.
TEST_F(ListFilesCli, PlainListSavesAndOpensAsTheSameList) {
    const std::string list = write("list.txt", "hyp-hen zo\nre-cord\nab!c\n");
    const cli::CliRun first = run("open " + quoted(list) + " --save --out " + quoted(path("first")));
    ASSERT_EQ(first.status, 0) << first.err;
    EXPECT_EQ(first.out, "ab!c\nhyp-hen zo\nre-cord\n");

    const cli::CliRun second = run("open " + quoted(path("first/hyphens.txt")) + " --save --out " +
                                   quoted(path("second")));
    ASSERT_EQ(second.status, 0) << second.err;
    EXPECT_EQ(second.out, first.out);
    for (const char* name : {"hyphens.txt", "hyphs_perpage.txt", "hyphs_alphabetic.txt"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(readFile(path(std::string("second/") + name)), readFile(path(std::string("first/") + name)));
    }
    EXPECT_EQ(readFile(path("first/hyphens.txt")),
              utf16le(u"ab!c\r\n0:0:-1:-1:-1:-1::-1:-1:-1\r\nhyp-hen zo\r\n0:0:-1:-1:-1:-1::-1:-1:-1\r\n"
                      u"re-cord\r\n0:0:-1:-1:-1:-1::-1:-1:-1\r\n"));
}

TEST_F(ListFilesCli, OldListWithoutByteOrderMarkKeepsItsAccents) {
    const std::string list = write("old.txt", "caf\xE9!s zo\nab!c\n");
    const cli::CliRun load = run("--locale en_US open " + quoted(list));
    EXPECT_EQ(load.status, 0) << load.err;
    EXPECT_EQ(load.out, "ab!c\ncaf\xC3\xA9!s zo\n");
}

TEST_F(ListFilesCli, NamedPipeIsRefusedWithoutWaiting) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows keeps named pipes and devices out of the file system";
#else
    const std::string fifo = path("pipe.txt");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const cli::CliRun load = run("open " + quoted(fifo));
    EXPECT_EQ(load.status, 1) << load.err;
    EXPECT_NE(load.err.find("error: The file " + fifo + " | cannot be opened\n"), std::string::npos) << load.err;
#endif
}

// The last of the three files cannot be written: the two before it stay as they were.
TEST_F(ListFilesCli, FailedSaveLeavesTheEarlierFiles) {
    const std::string list = write("list.txt", "hyp-hen zo\nre-cord\n");
    write("out/hyphens.txt", "old work");
    write("out/hyphs_perpage.txt", "old per page");
    fs::create_directories(m_folder / "out/hyphs_alphabetic.txt");
    const cli::CliRun save = run("open " + quoted(list) + " --save --out " + quoted(path("out")));
    EXPECT_EQ(save.status, 1) << save.err;
    EXPECT_EQ(save.out, "hyp-hen zo\nre-cord\n") << "the rows are printed after a failed save too";
    // The system's reason follows the name: "Is a directory" on Linux, another wording on Windows.
    EXPECT_NE(save.err.find("error: Cannot write \"" + (m_folder / "out" / "hyphs_alphabetic.txt").string() + "\": "),
              std::string::npos)
        << save.err;
    EXPECT_EQ(readFile(path("out/hyphens.txt")), "old work");
    EXPECT_EQ(readFile(path("out/hyphs_perpage.txt")), "old per page");
    EXPECT_EQ(namesIn("out"), (std::vector<std::string>{"hyphens.txt", "hyphs_alphabetic.txt", "hyphs_perpage.txt"}));
}

} // namespace

#endif
