/*
 * Runs the file helpers on real files: joining, copying, making folders, asking about volumes,
 * sizes and deletion, and also the timed wait. The fixture gives each test a fresh folder below
 * the system's temporary one and removes it with its contents afterwards; its helpers write and
 * read raw bytes by a name in that folder. Besides the returned values, the tests look at what is
 * on disk after a call, above all that a failed one leaves sources and older targets as they were.
 */
#include "util/file_utils.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "util/tick_count.h"

namespace fs = std::filesystem;

namespace {

class FileUtilsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The random number keeps test processes that run at the same time apart. If the name is
        // taken all the same, create_directory() returns false and the test stops instead of
        // sharing the folder.
        std::random_device seed;
        m_dir = fs::temp_directory_path() / ("cesurix-util-" + std::to_string(seed()));
        ASSERT_TRUE(fs::create_directory(m_dir));
    }
    void TearDown() override { fs::remove_all(m_dir); }

    std::string path(const std::string& name) const { return (m_dir / name).string(); }

    // The unnamed stream is destroyed at the end of its statement, which flushes and closes the
    // file before the path is returned. Binary mode keeps line ends as given on Windows too.
    // Existing content is replaced.
    std::string write(const std::string& name, const std::string& bytes) const {
        std::ofstream(path(name), std::ios::binary) << bytes;
        return path(name);
    }

    // A file that cannot be opened reads as an empty string, so a test that expects an empty file
    // has to check separately that it exists.
    static std::string read(const std::string& file) {
        std::ifstream in(file, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    /// The names in the folder, sorted: no temporary file may stay behind.
    std::vector<std::string> entries() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(m_dir))
            names.push_back(entry.path().filename().string());
        // A directory iterator gives the names in no specified order, so they could not be
        // compared with a fixed list otherwise.
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path m_dir;
};

/// A test of something that once blocked on a pipe ends by the alarm instead of hanging.
/// Windows keeps pipes out of the file system: nothing there can block so.
struct HangGuard {
#ifndef _WIN32
    // Unless the destructor cancels it within 20 seconds, the alarm signal ends the whole process.
    // A process has one such alarm, so a second guard inside the first would replace its time.
    HangGuard() { ::alarm(20); }
    ~HangGuard() { ::alarm(0); }
#else
    HangGuard() {}
    ~HangGuard() {}
#endif
    // The destructor of a copy would cancel the alarm while the original still counts on it.
    HangGuard(const HangGuard&) = delete;
    HangGuard& operator=(const HangGuard&) = delete;
};

TEST_F(FileUtilsTest, JoinWritesTheSourcesBackToBackAndLeavesThemAlone) {
    const std::string first(70000, 'a'); // three blocks, the last one short
    const std::string a = write("a.txt", first + "last line without end");
    const std::string b = write("b.txt", "next\r\n");
    std::vector<std::string> sources{a, b};
    int processed = 0;

    EXPECT_TRUE(JoinFiles(path("joined.txt"), sources, [&] { ++processed; }));

    // Nothing is put between the sources, so "end" and "next" meet without a line break.
    EXPECT_EQ(read(path("joined.txt")), first + "last line without endnext\r\n");
    EXPECT_EQ(read(a), first + "last line without end");
    EXPECT_EQ(read(b), "next\r\n");
    // JoinFiles may change the list, as the next test shows; with no target among the sources it
    // has to come back unchanged.
    EXPECT_EQ(sources, (std::vector<std::string>{a, b}));
    // The 70021 bytes of a.txt take three blocks and the 6 bytes of b.txt a fourth, because a
    // block is not filled from two files.
    EXPECT_EQ(processed, 4); // after every block
}

TEST_F(FileUtilsTest, JoinReadsATargetAmongTheSourcesFromACopyOfItsOldContent) {
    // The same file under its own name and under another spelling of it.
    for (const std::string targetName : {"joined.txt", "./joined.txt"}) {
        SCOPED_TRACE(targetName);
        const std::string target = write("joined.txt", "old;");
        const std::string a = write("a.txt", "A;");
        // With "./" in it the path differs from the target as a string, so comparing the strings
        // would not reveal that both are one file. A source that occurs twice is also written
        // twice.
        std::vector<std::string> sources{a, path(targetName), a};

        EXPECT_TRUE(JoinFiles(target, sources));

        EXPECT_EQ(read(target), "A;old;A;");
        // JoinFiles has pointed this entry at the saved copy; normalising makes the check
        // independent of how the folder is spelled.
        EXPECT_EQ(fs::path(sources[1]).lexically_normal(), fs::path(path(kJoinTempName)));
        // The changed entry thus names a file that no longer exists once the join is done.
        EXPECT_FALSE(fs::exists(path(kJoinTempName)));
    }
}

TEST_F(FileUtilsTest, JoinLeavesTheTargetAloneWhenItsOldContentCannotBeCopied) {
    const std::string target = write("joined.txt", "old");
    fs::create_directory(path(kJoinTempName)); // the copy cannot be written
    std::vector<std::string> sources{write("a.txt", "A"), target};

    // Saving the old content has to succeed before the target is opened for writing, or "old"
    // would be lost here.
    EXPECT_FALSE(JoinFiles(target, sources));
    EXPECT_EQ(read(target), "old");
}

TEST_F(FileUtilsTest, FailedJoinLeavesNoPartialTarget) {
    const HangGuard guard;
    const std::string a = write("a.txt", "A;");
    const std::string b = write("b.txt", "B;");
    fs::create_directory(path("folder"));
    struct Case {
        const char* what;
        std::string target;
        std::vector<std::string> sources;
    };
    // The bad source stands second, so a join that simply began writing would already have put
    // "A;" into the target.
    std::vector<Case> cases = {
        {"missing source", path("joined.txt"), {a, path("missing.txt"), b}},
        {"folder as source", path("joined.txt"), {a, path("folder"), b}},
        {"target cannot be created", path("no/such/folder/joined.txt"), {a}},
        {"target is a folder", path("folder"), {a}},
    };
    // What the folder must hold at the very end, in sorted order. "joined.txt" is among them
    // because an older target is written after the loop, and "pipe" can be added at the back
    // because it sorts last.
    std::vector<std::string> left{"a.txt", "b.txt", "folder", "joined.txt"};
#ifndef _WIN32
    // Nobody writes to this pipe, so an ordinary open for reading would wait for ever.
    ASSERT_EQ(::mkfifo(path("pipe").c_str(), 0600), 0);
    cases.push_back({"pipe as source", path("joined.txt"), {a, path("pipe"), b}});
    // This device never reaches an end, so a join that accepted it would go on writing.
    cases.push_back({"device as source", path("joined.txt"), {a, "/dev/zero", b}});
    left.push_back("pipe");
#endif
    // Each case is copied, so changes that JoinFiles makes to the list stay out of the table.
    for (auto item : cases) {
        SCOPED_TRACE(item.what);
        EXPECT_FALSE(JoinFiles(item.target, item.sources));
        EXPECT_FALSE(fs::exists(path("joined.txt")));
    }
    // An older target stays as it was.
    write("joined.txt", "older");
    std::vector<std::string> sources{a, path("missing.txt")};
    EXPECT_FALSE(JoinFiles(path("joined.txt"), sources));
    EXPECT_EQ(read(path("joined.txt")), "older");
    // Checks all the failed joins at once: a temporary file left by one of them would show up as
    // an extra name.
    EXPECT_EQ(entries(), left);
}

TEST_F(FileUtilsTest, JoinReplacesALinkPlantedAsTheTargetInsteadOfFollowingIt) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows lets only privileged users make symbolic links";
#endif
    const std::string victim = write("victim.txt", "precious");
    fs::create_symlink(victim, path("joined.txt"));
    std::vector<std::string> sources{write("a.txt", "A;")};

    EXPECT_TRUE(JoinFiles(path("joined.txt"), sources));

    // Writing through the link would have put "A;" in place of "precious".
    EXPECT_EQ(read(victim), "precious");
    // read() follows links, so the content alone would not show that the link itself has been
    // replaced by a file.
    EXPECT_FALSE(fs::is_symlink(path("joined.txt")));
    EXPECT_EQ(read(path("joined.txt")), "A;");
    EXPECT_EQ(entries(), (std::vector<std::string>{"a.txt", "joined.txt", "victim.txt"}));
}

TEST_F(FileUtilsTest, JoiningNothingGivesAnEmptyTarget) {
    const std::string target = write("joined.txt", "old");
    std::vector<std::string> sources;
    EXPECT_TRUE(JoinFiles(target, sources));
    EXPECT_TRUE(fs::exists(target));
    EXPECT_EQ(read(target), "");
}

TEST_F(FileUtilsTest, CopyReplacesAReadOnlyDestinationWithTimeAndPermissions) {
    const std::string source = write("source.txt", "new content");
    // Longer than the new content, so that bytes left over from an overwrite in place would be
    // noticed.
    const std::string destination = write("destination.txt", "old content that is longer");
    using fs::perms;
    fs::permissions(source, perms::owner_read | perms::owner_write | perms::group_read);
    // Without write permission for the owner, an ordinary user cannot simply open the file and
    // overwrite it.
    fs::permissions(destination, perms::owner_read | perms::group_read | perms::others_read);
    // A year back keeps the source's time well away from the moment of copying. The added
    // nanoseconds are a multiple of 100, the unit of Windows file times, and test more than whole
    // seconds.
    const auto modified = fs::last_write_time(source) - std::chrono::hours(24 * 365) + std::chrono::nanoseconds(123456700);
    fs::last_write_time(source, modified);
#ifndef _WIN32
    // Makes sure the file system took the permissions over, or the comparison after the copy would
    // prove little.
    ASSERT_EQ(fs::status(source).permissions(), perms::owner_read | perms::owner_write | perms::group_read);
#endif

    EXPECT_TRUE(CopyOneFile(source, destination));

    EXPECT_EQ(read(destination), "new content");
    EXPECT_EQ(fs::status(destination).permissions(), fs::status(source).permissions());
    // mingw's std::filesystem keeps whole seconds only; the copy matches the source all the same.
#ifndef _WIN32
    EXPECT_EQ(fs::last_write_time(source), modified);
#endif
    EXPECT_EQ(fs::last_write_time(destination), fs::last_write_time(source));
    EXPECT_EQ(read(source), "new content");
}

TEST_F(FileUtilsTest, CopyCreatesTheMissingFoldersOfTheDestination) {
    const std::string content(100000, 'x');
    const std::string destination = path("a/b/c/copy.txt");
    EXPECT_TRUE(CopyOneFile(write("source.txt", content), destination));
    EXPECT_EQ(read(destination), content);
}

TEST_F(FileUtilsTest, FailedCopiesLeaveNoDestinationAndTheSourceIntact) {
    const HangGuard guard;
    const std::string source = write("source.txt", "content");
    // A hard link is the same file under an unrelated name, so comparing paths cannot reveal that
    // the copy would go onto itself.
    fs::create_hard_link(source, path("link.txt"));
    fs::create_directory(path("folder"));
    struct Case {
        const char* what;
        std::string source;
        std::string destination;
        // True where the destination exists before the call: a failed copy may neither leave a new
        // one nor remove an old one.
        bool destinationRemains;
    };
    std::vector<Case> cases = {
        {"missing source", path("missing.txt"), path("copy.txt"), false},
        {"onto itself", source, source, true},
        {"onto another name of itself", source, path("link.txt"), true},
        {"onto a folder", source, path("folder"), true},
        {"a folder onto a file", path("folder"), source, true},
    };
#ifndef _WIN32
    ASSERT_EQ(::mkfifo(path("pipe").c_str(), 0600), 0);
    cases.push_back({"a pipe", path("pipe"), path("copy.txt"), false});
#endif
    for (const auto& item : cases) {
        SCOPED_TRACE(item.what);
        EXPECT_FALSE(CopyOneFile(item.source, item.destination));
        EXPECT_EQ(fs::exists(item.destination), item.destinationRemains);
        // When source and destination are one file, opening it for writing would already have
        // emptied it.
        EXPECT_EQ(read(source), "content");
    }
}

TEST_F(FileUtilsTest, ForceFoldersCreatesAllMissingLevels) {
    EXPECT_TRUE(ForceFolders(path("x/y/z/")));
    EXPECT_TRUE(FolderExists(path("x/y/z")));
    // Folders that exist already count as success, and so does the root, which has no parent to
    // create.
    EXPECT_TRUE(ForceFolders(path("x/y")));
    EXPECT_TRUE(ForceFolders("/"));
}

TEST_F(FileUtilsTest, FolderNamesNoCodePageHoldsWork) {
    // UTF-8, as the program's paths are: on Windows no single-byte code page holds these.
    const std::string folder = m_dir.string() + "/\u0395\u03bb\u03bb\u03ac\u03b4\u03b1 \u65e5\u672c/sub";
    const std::string copy = folder + "/copy.txt";
#ifdef _WIN32
    // Wine stores names in the Unix locale's character set; as CTest starts it, that locale may
    // hold only ASCII (Windows itself holds any name).
    std::error_code error;
    // The overload with an error code returns false instead of throwing, so a name that cannot be
    // stored leads to the skip.
    if (!fs::create_directory(m_dir / u"\u0395\u65e5", error))
        GTEST_SKIP() << "this file system cannot hold the names";
#endif
    EXPECT_TRUE(CopyOneFile(write("source.txt", "content"), copy));
    EXPECT_TRUE(FolderExists(folder));
    EXPECT_EQ(FileSizeOf(copy), 7u);
    EXPECT_TRUE(ForceFolders(folder + "/deeper/"));
    EXPECT_TRUE(FolderExists(folder + "/deeper"));
    EXPECT_NE(DriveRoot(copy), "");
}

// Of the failures tried here only the empty path throws. A file in the way, as the last part of
// the path or an earlier one, gives false, and FolderExists does not take a file for a folder.
TEST_F(FileUtilsTest, ForceFoldersErrors) {
    try {
        ForceFolders("");
        FAIL() << "no error for an empty path";
    } catch (const FolderError& error) {
        EXPECT_STREQ(error.what(), "Cannot create directory");
    }
    write("file", "");
    EXPECT_FALSE(ForceFolders(path("file")));
    EXPECT_FALSE(ForceFolders(path("file/sub/deeper")));
    EXPECT_FALSE(FolderExists(path("file")));
}

TEST_F(FileUtilsTest, VolumeQueries) {
    EXPECT_EQ(DriveRoot(""), "");
    // None of these parts exists, yet DriveRoot has to give a root with which the path begins.
    const std::string inside = path("not/yet/there.txt");
    const std::string root = DriveRoot(inside);
#ifdef _WIN32
    EXPECT_EQ(root.back(), '\\');
#else
    EXPECT_EQ(DriveRoot("/"), "/");
    EXPECT_EQ(root.back(), '/');
#endif
    EXPECT_EQ(inside.rfind(root, 0), 0u) << root;
    EXPECT_TRUE(DriveAccessible(root));
    EXPECT_GE(FreeDiskSpace(root), 0);

    EXPECT_FALSE(DriveAccessible(""));
    // Failure is -1, which leaves 0 free to mean a full volume.
    EXPECT_EQ(FreeDiskSpace(path("missing/")), -1);
    EXPECT_FALSE(IsFloppyDrive('a'));
    EXPECT_FALSE(IsReadOnlyCD(root));
    EXPECT_FALSE(IsWritableCD(root));
}

TEST_F(FileUtilsTest, FileSizeAndDeletion) {
    const std::string file = write("five.txt", "12345");
    EXPECT_EQ(FileSizeOf(file), 5u);
    EXPECT_EQ(FileSizeOf(m_dir.string()), 0u);
    // A folder and a missing file both give 0, so the size alone does not tell them from an empty
    // file.
    EXPECT_EQ(FileSizeOf(path("missing.txt")), 0u);

    EXPECT_TRUE(ShellDeleteFile(file, true));
    EXPECT_FALSE(fs::exists(file));
    // Deleting what is already gone is a failure, and so is deleting a folder, which has to
    // survive the attempt.
    EXPECT_FALSE(ShellDeleteFile(file, false));
    EXPECT_FALSE(ShellDeleteFile(m_dir.string(), false));
    EXPECT_TRUE(FolderExists(m_dir.string()));
}

TEST(WaitSecondsTest, ProcessesMessagesUntilTheTimeHasPassed) {
    int processed = 0;
    const uint32_t start = TickCount();
    WaitSeconds(0.05, [&] { ++processed; });
    // The unsigned difference stays right when the counter wraps: from 0xFFFFFFF0 to 0x30 gives
    // 64. Exactly 50 is not enough, as 50 ticks can span slightly less than 50 milliseconds.
    EXPECT_GT(static_cast<uint32_t>(TickCount() - start), 50u);
    EXPECT_GE(processed, 1);

    processed = 0;
    WaitSeconds(0, [&] { ++processed; });
    // Even a wait of no time processes messages once.
    EXPECT_GE(processed, 1);
}

} // namespace
