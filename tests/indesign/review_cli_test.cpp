// The review through the built cesurix-check, against a small stand-in document whose flags
// are worked out by hand (tests/data/review/review.indd):
//   story 1, English (the document's language), frames of 6 and 4 lines on page 1, 2 on page 2:
//     line 1 ham!burger      ladder (lines 1-3), varies (hamb!urger)
//     line 2 hyp!henation    suspect (hy-phen-ation), ladder, varies (hyphen!ation)
//     line 3 proof!reader    ladder
//     line 5 a!bout          suspect (2 letters left at least), short
//     line 6 hamb!urger      suspect (ham-burger), frame-end (last line of frame 1), varies
//     line 10 hyphen!ation   page-end (last line on page 1), varies
//   story 2, Dutch: woord!afbreking, allowed in Dutch (English would not allow it)
//   story 3, Klingon, which has no dictionary: ham!burger again

#include <filesystem>
#include <map>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "core/review_patterns.h"
#include "tests/core/list_files_fixture.h"
#include "tests/host/temp_folder.h"
#include "tests/indesign/cli_run.h"

#ifdef CESURIX_CHECK_BIN

namespace {

namespace fs = std::filesystem;

using cli::CliRun;

using cli::readFile;

const fs::path kData = fs::path(CESURIX_TEST_DATA) / "review";

CliRun runCheck(const std::string& arguments) {
    return cli::runCheck(CESURIX_CHECK_BIN, "--locale en_US.UTF-8 " + arguments);
}

/// The flags printed after each row's word ("" for a row without).
std::map<std::string, std::string> flagsByWord(const std::string& out) {
    std::map<std::string, std::string> flags;
    std::istringstream in(out);
    for (std::string row; std::getline(in, row);) {
        const size_t tab = row.find('\t');
        flags[row.substr(0, row.find(' '))] = tab == std::string::npos ? "" : row.substr(tab + 1);
    }
    return flags;
}

/// UTF-16LE with byte-order mark and CR LF, from ASCII lines.
std::string utf16File(const std::vector<std::string>& lines) {
    std::u16string text;
    for (const std::string& line : lines)
        text += std::u16string(line.begin(), line.end()) + u"\r\n";
    return utf16le(text);
}

/// The review document in a folder of its own, where the accepted file and the saves go.
struct ReviewFolder {
    TempFolder folder;
    std::string session;
    ReviewFolder() {
        fs::copy_file(kData / "review.indd", folder.file("review.indd"));
        session = folder.file("review-session.json");
        fs::copy_file(kData / "review-session.json", session);
    }
};

bool dictionaries() {
    return core::BreakPatternsAvailable() && core::OpenBreakPatterns("en_US") && core::OpenBreakPatterns("nl_NL");
}

TEST(ReviewCli, FlagsOfEachBreakAsWorkedOutByHand) {
    if (!dictionaries())
        GTEST_SKIP() << "no libhyphen or no en_US and nl_NL dictionaries";
    struct Case {
        const char* options;
        std::map<std::string, std::string> flags;
    } cases[] = {
        {"--pages",
         {{"ham!burger", "ladder,varies"},
          {"hyp!henation", "suspect,ladder,varies"},
          {"proof!reader", "ladder"},
          {"a!bout", "suspect,short"},
          {"hamb!urger", "suspect,frame-end,varies"},
          {"hyphen!ation", "page-end,varies"},
          {"woord!afbreking", ""}}},
        // Without the page pass there are no page or frame ends.
        {"",
         {{"ham!burger", "ladder,varies"},
          {"hyp!henation", "suspect,ladder,varies"},
          {"proof!reader", "ladder"},
          {"a!bout", "suspect,short"},
          {"hamb!urger", "suspect,varies"},
          {"hyphen!ation", "varies"},
          {"woord!afbreking", ""}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options);
        const CliRun run = runCheck("--session " + cli::quoted((kData / "review-session.json").string()) +
                                    " --review " + c.options + " active");
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(flagsByWord(run.out), c.flags) << run.out;
        EXPECT_NE(run.err.find("status: 7 words in list; 8 hyphenations; 6 flagged; no dictionary for Klingon\n"),
                  std::string::npos)
            << run.err;
    }
}

TEST(ReviewCli, SaveWritesTheFlaggedOccurrencesInPageOrder) {
    if (!dictionaries())
        GTEST_SKIP() << "no libhyphen or no en_US and nl_NL dictionaries";
    ReviewFolder review;
    const CliRun run = runCheck("--session " + cli::quoted(review.session) + " --review --pages -q active --save");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(readFile(review.folder.file("hyphs_review.txt")),
              utf16File({"p.1 l.1\tham!burger\tladder,varies", "p.1 l.2\thyp!henation\tsuspect,ladder,varies",
                         "p.1 l.3\tproof!reader\tladder", "p.1 l.5\ta!bout\tsuspect,short",
                         "p.1 l.6\thamb!urger\tsuspect,frame-end,varies", "p.1 l.10\thyphen!ation\tpage-end,varies",
                         "p.2 l.1\tham!burger\tvaries"})); // story 3 has no ladder
    // Nothing was removed and no accepted file was there: none is written.
    EXPECT_FALSE(fs::exists(review.folder.file("hyphs_accepted.txt")));
}

TEST(ReviewCli, AcceptedWordsAreLeftOutCountedAndKept) {
    ReviewFolder review;
    // Another case and the other mark are still the same letters broken at the same place.
    review.folder.write("hyphs_accepted.txt", utf16File({"a!bout", "HAMB-urger", "zoo!keeper"}));
    const CliRun run = runCheck("--session " + cli::quoted(review.session) + " --review active --save");
    ASSERT_EQ(run.status, 0) << run.err;
    const auto flags = flagsByWord(run.out);
    EXPECT_EQ(flags.count("a!bout"), 0u);
    EXPECT_EQ(flags.count("hamb!urger"), 0u);
    EXPECT_EQ(flags.size(), 5u);
    EXPECT_NE(run.err.find("status: 5 words in list; 6 hyphenations; 2 accepted words left out; "), std::string::npos)
        << run.err;
    // Merged with what the file held: lowercase, sorted, one per word.
    EXPECT_EQ(readFile(review.folder.file("hyphs_accepted.txt")), utf16File({"a!bout", "hamb-urger", "zoo!keeper"}));
    EXPECT_EQ(readFile(review.folder.file("hyphs_review.txt")).find(std::string("a\0!\0b\0o\0u\0t", 11)),
              std::string::npos);
}

TEST(ReviewCli, AcceptedWordsFromAnotherFile) {
    ReviewFolder review;
    const std::string other = review.folder.write("elsewhere.txt", utf16File({"proof!reader"}));
    const CliRun run =
        runCheck("--session " + cli::quoted(review.session) + " --review --accepted " + cli::quoted(other) + " active");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(flagsByWord(run.out).count("proof!reader"), 0u);
    EXPECT_NE(run.err.find("; 1 accepted words left out; "), std::string::npos) << run.err;
}

TEST(ReviewCli, ADamagedOrForeignAcceptedFileIsToldAndHidesNothing) {
    struct Case {
        const char* name;
        std::string bytes;
        std::string fault;
    } cases[] = {
        {"8-bit", "a!bout\r\n", "it is not UTF-16 text with a byte-order mark"},
        {"cut in a unit", utf16File({"a!bout"}) + "x", "it is not UTF-16 text with a byte-order mark"},
        {"a sentence", utf16File({"a!bout", "not a word"}), "line 2 holds a space or a control character"},
        {"no break", utf16File({"about"}), "line 1 is not a word with its break mark"},
        {"a work file", utf16File({"a!bout", "1:5:-1:-1:-1:-1::-1:-1:-1"}), "line 2 is not a word with its break mark"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReviewFolder review;
        const std::string accepted = review.folder.write("hyphs_accepted.txt", c.bytes);
        const CliRun run = runCheck("--session " + cli::quoted(review.session) + " --review -q active --save");
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(flagsByWord(run.out).size(), 7u);
        EXPECT_NE(run.err.find("info: The accepted words in " + accepted + " cannot be read: | " + c.fault +
                               "; no word is left out\n"),
                  std::string::npos)
            << run.err;
        EXPECT_NE(run.err.find("; the file is left as it is\n"), std::string::npos) << run.err;
        EXPECT_EQ(readFile(accepted), c.bytes);
    }
}

TEST(ReviewCli, UsageOfTheReviewOptions) {
    EXPECT_EQ(runCheck("--accepted x.txt active").status, 2);
    EXPECT_EQ(runCheck("--review --accepted " + cli::quoted("") + " active").status, 2);
    const CliRun help = runCheck("--help");
    EXPECT_NE(help.out.find("--review"), std::string::npos);
    EXPECT_NE(help.out.find("--accepted FILE"), std::string::npos);
}

/// With the review off, nothing of it shows: an accepted file is not read, no row gets flags,
/// and the save writes the three files as before (fixtures written before the review existed).
TEST(ReviewCli, WithTheReviewOffEveryOutputIsAsBefore) {
    ReviewFolder review;
    review.folder.write("hyphs_accepted.txt", utf16File({"a!bout", "ham!burger"}));
    const CliRun run = runCheck("--session " + cli::quoted(review.session) + " --pages active --save");
    ASSERT_EQ(run.status, 0) << run.err;
    const fs::path off = kData / "off";
    EXPECT_EQ(run.out, readFile(off / "rows.txt"));
    EXPECT_EQ(run.err, readFile(off / "stderr.txt"));
    for (const char* name : {"hyphens.txt", "hyphs_perpage.txt", "hyphs_alphabetic.txt"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(readFile(review.folder.file(name)), readFile(off / name));
    }
    EXPECT_FALSE(fs::exists(review.folder.file("hyphs_review.txt")));
    EXPECT_EQ(readFile(review.folder.file("hyphs_accepted.txt")), utf16File({"a!bout", "ham!burger"}));
}

} // namespace

#endif
