// The built cesurix-check, run as a user runs it.

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/indesign/cli_run.h"

#ifdef CESURIX_CHECK_BIN

namespace {

namespace fs = std::filesystem;

using cli::CliRun;
using cli::quoted;
using cli::readFile;

/// Runs cesurix-check with the arguments (shell words), in the folder `cwd` when given.
CliRun runCheck(const std::string& arguments, const fs::path& cwd = {}) {
    // The arguments reach the shell unchanged on POSIX, so a caller must pass each path through
    // quoted() itself.
    return cli::runCheck(CESURIX_CHECK_BIN, arguments, cwd);
}

// Binary mode keeps Windows from turning a line feed into CR LF, so the bytes on disk are those
// given. An existing file is replaced, and the unnamed stream closes at the end of the statement,
// before a run can read the file.
void writeFile(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

/// UTF-16LE with byte-order mark and CR LF line ends, as the save command writes (ASCII text).
std::string workFileBytes(const std::vector<std::string>& lines) {
    // The byte-order mark, low byte first, as in the units that follow. "ab!c" becomes 61 00 62 00
    // 21 00 63 00 0D 00 0A 00. Adding a zero byte is right for ASCII only, so keep other
    // characters out of the lines. The braces matter too: std::string(c, '\0') would mean c copies
    // of a zero byte.
    std::string bytes = "\xFF\xFE";
    for (const std::string& line : lines)
        for (const char c : line + "\r\n")
            bytes += std::string{c, '\0'};
    return bytes;
}

/// A fresh, empty folder for one test, removed again at its end.
class TempFolder final {
public:
    explicit TempFolder(const std::string& name)
        : m_path(cli::temporaryFile("-" + name)) {
        // Clears whatever already stands under this name, so the test starts from an empty folder.
        fs::remove_all(m_path);
        fs::create_directories(m_path);
    }
    // Runs as well when an ASSERT leaves the test early.
    ~TempFolder() { fs::remove_all(m_path); }
    // Not copyable: the destructor of a copy would delete the folder while the other object still
    // uses it.
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const fs::path& path() const { return m_path; }
    fs::path operator/(const std::string& name) const { return m_path / name; }

private:
    fs::path m_path;
};

/// The rows with each row's locations in sorted order: a merge keeps no order among them.
std::vector<std::string> normalisedRows(const std::string& out) {
    std::vector<std::string> rows;
    std::istringstream in(out);
    for (std::string row; std::getline(in, row);) {
        // The word ends at the first space and the locations follow it. "zeb!ra 2:4;  1:2" gives
        // the parts "zeb!ra", "2:4" and "1:2", and in the end "zeb!ra|1:2|2:4|".
        const size_t space = row.find(' ');
        std::vector<std::string> parts{row.substr(0, space)};
        // Without a space the start is the row's end, so the substr after the loop yields an empty
        // part instead of throwing: "ab" becomes "ab||".
        size_t start = space == std::string::npos ? row.size() : space + 1;
        // The separator is a semicolon and two spaces, hence the step of 3.
        for (size_t at; (at = row.find(";  ", start)) != std::string::npos; start = at + 3)
            parts.push_back(row.substr(start, at - start));
        parts.push_back(row.substr(start));
        // The word stays in front. Locations sort as text, "1:10" before "1:2", which is enough
        // because both sides of a comparison pass through here. The order of the rows themselves
        // is kept and so is still tested.
        std::sort(parts.begin() + 1, parts.end());
        std::string joined;
        for (const std::string& part : parts)
            joined += part + "|";
        rows.push_back(joined);
    }
    return rows;
}

TEST(CheckCli, DemoBookIsCheckedAndSaved) {
    const fs::path session = fs::path(CESURIX_SOURCE_DIR) / "samples/demo/session.json";
    if (!fs::exists(session))
        GTEST_SKIP() << "no demo session";
    const fs::path out = cli::temporaryFile("-out");
    fs::remove_all(out);
    const CliRun run = runCheck("--session " + quoted(session.string()) + " --pages -q book --save --out " +
                                quoted(out.string()));
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out, "");
    EXPECT_EQ(run.out.back(), '\n');
    EXPECT_NE(run.err.find("status: Hyphenations from document 1 story 1\n"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("host: open "), std::string::npos) << run.err;
    // -q silences the progress lines, while the status and host lines looked for above still
    // appear.
    EXPECT_EQ(run.err.find("progress:"), std::string::npos) << run.err;
    for (const char* name : {"hyphens.txt", "hyphs_perpage.txt", "hyphs_alphabetic.txt"}) {
        SCOPED_TRACE(name);
        // A file that was not written reads as an empty string and fails here too.
        EXPECT_EQ(readFile(out / name).substr(0, 2), "\xFF\xFE");
    }
    // The work file read back gives the same rows.
    const CliRun reread = runCheck("--pages open " + quoted((out / "hyphens.txt").string()));
    EXPECT_EQ(reread.status, 0) << reread.err;
    EXPECT_EQ(normalisedRows(reread.out), normalisedRows(run.out));
    fs::remove_all(out);
}

TEST(CheckCli, ExitStatusSaysWhatWentWrong) {
    struct Case {
        std::string arguments;
        int status;
        std::string inErr;
    };
    // Status 2 stands for a command line that cannot be understood, 1 for a command that failed.
    // Opening a list that does not exist ends with 0, unlike a damaged or zero-byte one, for which
    // later tests expect 1.
    const Case cases[] = {
        {"--help", 0, ""},
        {"", 2, "no command given"},
        {"bogus", 2, "unknown command bogus"},
        {"open", 2, "open needs at least one file"},
        {"--hyphen x active", 2, "--hyphen takes one of"},
        {"active", 1, "error: InDesign is not running"},
        {"--session /nonexistent/session.json active", 1, "error: "},
        {"open /nonexistent/list.txt", 0, ""},
        {"--save --out " + quoted("") + " active", 2, "--out needs a folder, not an empty name"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        const CliRun run = runCheck(c.arguments);
        EXPECT_EQ(run.status, c.status) << run.err;
        EXPECT_NE(run.err.find(c.inErr), std::string::npos) << run.err;
    }
}

TEST(CheckCli, SaveIsRefusedForAnEmptyListAndAfterAFailedCommand) {
    const TempFolder dir("save-refused");
    const fs::path lists = dir / "lists";
    fs::create_directories(lists);
    // The broken record "3:x:-1" sits between two good ones, so the load has to fail even though
    // pairs before and after it can be read.
    const std::string damagedBytes = workFileBytes(
        {"ab!c", "1:2:-1:-1:-1:-1::-1:-1:-1", "de!f", "3:x:-1", "gh!i", "5:6:-1:-1:-1:-1::-1:-1:-1"});
    writeFile(dir / "damaged.txt", damagedBytes);
    writeFile(dir / "empty.txt", "\xFF\xFE"); // a work file without pairs
    // Cases without --out run inside the folder whose files are compared afterwards, so a save
    // into the working folder would be noticed.
    const struct {
        const char* what;
        std::string arguments;
        fs::path cwd;
        std::string error;
        std::string refusal;
    } cases[] = {
        {"empty list",
         "--save --out " + quoted(lists.string()) + " open " + quoted((dir / "empty.txt").string()),
         {},
         "status: No hyphenated words\n",
         "error: The list is empty: nothing saved\n"},
        {"failed check, no folder set", "--save active", lists, "error: InDesign is not running",
         "error: The command failed: nothing saved\n"},
        {"damaged work file, saved into its own folder", "--save open damaged.txt", dir.path(),
         "error: Cannot load damaged.txt!\n", "error: The command failed: nothing saved\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Written afresh for each case. Each text carries its file's name, so an overwritten file
        // and two swapped ones both show.
        for (const char* name : {"hyphens.txt", "hyphs_perpage.txt", "hyphs_alphabetic.txt"})
            writeFile(lists / name, std::string("old ") + name);
        const CliRun run = runCheck(c.arguments, c.cwd);
        EXPECT_EQ(run.status, 1) << run.err;
        EXPECT_NE(run.err.find(c.error), std::string::npos) << run.err;
        EXPECT_NE(run.err.find(c.refusal), std::string::npos) << run.err;
        for (const char* name : {"hyphens.txt", "hyphs_perpage.txt", "hyphs_alphabetic.txt"})
            EXPECT_EQ(readFile(lists / name), std::string("old ") + name);
    }
    // The third case runs beside its own input: the work file must keep its bytes, and no page
    // list may appear next to it.
    EXPECT_EQ(readFile(dir / "damaged.txt"), damagedBytes);
    EXPECT_FALSE(fs::exists(dir / "hyphs_perpage.txt"));
}

TEST(CheckCli, DroppedWorkFileGivesTheRowsOfTheOpenCommand) {
    const TempFolder dir("drop-work");
    // "zeb!ra" and "Zeb!ra" differ only in case and share one entry, which makes 2 words from 3
    // hyphenations. The first two numbers of a record come back as the location: "2:4:-1..." is
    // printed as 2:4.
    writeFile(dir / "hyphens.txt",
              workFileBytes({"zeb!ra", "1:2:-1:-1:-1:-1::-1:-1:-1", "ab!c", "1:3:-1:-1:-1:-1::-1:-1:-1",
                             "Zeb!ra", "2:4:-1:-1:-1:-1::-1:-1:-1"}));
    const std::string file = quoted((dir / "hyphens.txt").string());
    const CliRun opened = runCheck("open " + file);
    const CliRun dropped = runCheck("drop " + file);
    EXPECT_EQ(opened.status, 0) << opened.err;
    EXPECT_EQ(dropped.status, 0) << dropped.err;
    EXPECT_EQ(normalisedRows(opened.out), (std::vector<std::string>{"ab!c|1:3|", "zeb!ra|1:2|2:4|"}));
    EXPECT_EQ(normalisedRows(dropped.out), normalisedRows(opened.out));
    EXPECT_NE(dropped.err.find("status: 2 words in list; 3 hyphenations\n"), std::string::npos)
        << dropped.err;
}

TEST(CheckCli, JoinRefusesPipesAndNeverWritesThroughAPlantedLink) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows keeps named pipes and devices out of the file system, and lets only privileged users make symbolic links";
#else
    const TempFolder dir("join-hostile");
    writeFile(dir / "a.txt", "x!y 1\n");
    writeFile(dir / "victim.txt", "precious");
    // Opening a pipe for reading normally waits for a writer, and none comes here. A join that
    // simply opened it would hang until the time limit in cli::runCheck ended it.
    ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
    const std::string a = quoted((dir / "a.txt").string());

    const CliRun piped = runCheck("drop " + a + " " + quoted((dir / "pipe").string()));
    EXPECT_EQ(piped.status, 1) << piped.err;
    EXPECT_NE(piped.err.find("error: Can't open " + (dir / "pipe").string() + "! | Not a regular file\n"),
              std::string::npos)
        << piped.err;
    EXPECT_FALSE(fs::exists(dir / "{caftmp}.txt")); // nothing half-written is left

    // The link takes the name checked just above and leads to victim.txt, so output written
    // through it would replace "precious".
    fs::create_symlink(dir / "victim.txt", dir / "{caftmp}.txt");
    const CliRun linked = runCheck("drop " + a);
    EXPECT_EQ(linked.status, 0) << linked.err;
    EXPECT_EQ(linked.out, "x!y 1\n");
    EXPECT_EQ(readFile(dir / "victim.txt"), "precious");
    // Holds whether the link was removed or a regular file took its place.
    EXPECT_FALSE(fs::is_symlink(dir / "{caftmp}.txt"));
#endif
}

TEST(CheckCli, OnlyACtrlZInTheFilesOwnEncodingIsCutOff) {
    const TempFolder dir("ctrl-z");
    const std::string pair = workFileBytes({"ab!c", "1:2:-1:-1:-1:-1::-1:-1:-1"});
    const struct {
        const char* what;
        std::string bytes;
        std::string after;
    } cases[] = {
        {"last character U+1A2B", pair + "\x2B\x1A", pair + "\x2B\x1A"},
        {"last character U+001A", pair + std::string("\x1A\0", 2), pair},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        writeFile(dir / "hyphens.txt", c.bytes);
        const CliRun run = runCheck("open " + quoted((dir / "hyphens.txt").string()));
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out, "ab!c 1:2\n");
        // The file itself is compared, since opening it removes the real Ctrl-Z on disk. The rows
        // are the same in both cases.
        EXPECT_EQ(readFile(dir / "hyphens.txt"), c.after);
    }
}

TEST(CheckCli, ControlCharactersInNamesAreEscapedOnStderr) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows file names cannot hold control characters";
#endif
    const TempFolder dir("escaped");
    const fs::path empty = dir / "a\nb\tc.txt";
    writeFile(empty, "");
    const CliRun run = runCheck("open " + quoted(empty.string()));
    EXPECT_EQ(run.status, 1) << run.err;
    // The whole of stderr is compared: the line feed and tab in the name must appear as two
    // characters each, keeping the message on one line.
    EXPECT_EQ(run.err, "error: The file " + dir.path().string() + "/a\\nb\\tc.txt | cannot be opened\n");

    const fs::path session = fs::path(CESURIX_TEST_DATA) / "check/book-session.json";
    // The hex escape stops before "l", which is no hex digit, so the name holds byte 1 followed by
    // "line".
    const fs::path document = dir / "new\x01line\r.indd";
    fs::copy_file(fs::path(CESURIX_TEST_DATA) / "check/beta.indd", document);
    const CliRun checked =
        runCheck("--session " + quoted(session.string()) + " -q drop " + quoted(document.string()));
    // Only the journal line is checked, not the exit status. Byte 1 has no short escape and is
    // shown as \x01, the carriage return as \r.
    EXPECT_NE(checked.err.find("host: open " + dir.path().string() + "/new\\x01line\\r.indd window=false\n"),
              std::string::npos)
        << checked.err;
}

} // namespace

#endif
