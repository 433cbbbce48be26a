// The built cesurix-check, run as a user runs it.

#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#ifdef CESURIX_CHECK_BIN

namespace {

namespace fs = std::filesystem;

struct CliRun {
    int status = -1;
    std::string out;
    std::string err;
};

std::string quoted(const std::string& text) {
    std::string out = "'";
    for (const char c : text)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

CliRun runCheck(const std::string& arguments) {
    const fs::path errFile = fs::temp_directory_path() / "cesurix-check-cli.err";
    const std::string command = "env -u CESURIX_SESSION " + quoted(CESURIX_CHECK_BIN) + " " + arguments +
                                " 2>" + quoted(errFile.string());
    CliRun run;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return run;
    char buffer[4096];
    size_t n = 0;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        run.out.append(buffer, n);
    const int status = pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.err = readFile(errFile);
    fs::remove(errFile);
    return run;
}

/// The rows with each row's locations in sorted order: a merge keeps no order among them.
std::vector<std::string> normalisedRows(const std::string& out) {
    std::vector<std::string> rows;
    std::istringstream in(out);
    for (std::string row; std::getline(in, row);) {
        const size_t space = row.find(' ');
        std::vector<std::string> parts{row.substr(0, space)};
        size_t start = space == std::string::npos ? row.size() : space + 1;
        for (size_t at; (at = row.find(";  ", start)) != std::string::npos; start = at + 3)
            parts.push_back(row.substr(start, at - start));
        parts.push_back(row.substr(start));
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
    const fs::path out = fs::temp_directory_path() / "cesurix-check-cli-out";
    fs::remove_all(out);
    const CliRun run = runCheck("--session " + quoted(session.string()) + " --pages -q book --save --out " +
                             quoted(out.string()));
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out, "");
    EXPECT_EQ(run.out.back(), '\n');
    EXPECT_NE(run.err.find("status: Hyphenations from document 1 story 1\n"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("host: open "), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("progress:"), std::string::npos) << run.err;
    for (const char* name : {"hyphens.txt", "hyphs_perpage.txt", "hyphs_alphabetic.txt"}) {
        SCOPED_TRACE(name);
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
    const Case cases[] = {
        {"--help", 0, ""},
        {"", 2, "no command given"},
        {"bogus", 2, "unknown command bogus"},
        {"open", 2, "open needs at least one file"},
        {"--hyphen x active", 2, "--hyphen takes one of"},
        {"active", 1, "error: InDesign is not running"},
        {"--session /nonexistent/session.json active", 1, "error: "},
        {"open /nonexistent/list.txt", 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        const CliRun run = runCheck(c.arguments);
        EXPECT_EQ(run.status, c.status) << run.err;
        EXPECT_NE(run.err.find(c.inErr), std::string::npos) << run.err;
    }
}

} // namespace

#endif
