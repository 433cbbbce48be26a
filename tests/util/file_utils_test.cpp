#include "util/file_utils.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include "util/tick_count.h"

namespace fs = std::filesystem;

namespace {

class FileUtilsTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "cesurix-util-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_dir = pattern;
    }
    void TearDown() override { fs::remove_all(m_dir); }

    std::string path(const std::string& name) const { return (m_dir / name).string(); }

    std::string write(const std::string& name, const std::string& bytes) const {
        std::ofstream(path(name), std::ios::binary) << bytes;
        return path(name);
    }

    static std::string read(const std::string& file) {
        std::ifstream in(file, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    static struct stat info(const std::string& file) {
        struct stat result {};
        EXPECT_EQ(::stat(file.c_str(), &result), 0) << file;
        return result;
    }

    /// The names in the folder, sorted: no temporary file may stay behind.
    std::vector<std::string> entries() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(m_dir))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path m_dir;
};

/// A test of something that once blocked on a pipe ends by the alarm instead of hanging.
struct HangGuard {
    HangGuard() { ::alarm(20); }
    ~HangGuard() { ::alarm(0); }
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

    EXPECT_EQ(read(path("joined.txt")), first + "last line without endnext\r\n");
    EXPECT_EQ(read(a), first + "last line without end");
    EXPECT_EQ(read(b), "next\r\n");
    EXPECT_EQ(sources, (std::vector<std::string>{a, b}));
    EXPECT_EQ(processed, 4); // after every block
}

TEST_F(FileUtilsTest, JoinReadsATargetAmongTheSourcesFromACopyOfItsOldContent) {
    // The same file under its own name and under another spelling of it.
    for (const std::string targetName : {"joined.txt", "./joined.txt"}) {
        SCOPED_TRACE(targetName);
        const std::string target = write("joined.txt", "old;");
        const std::string a = write("a.txt", "A;");
        std::vector<std::string> sources{a, path(targetName), a};

        EXPECT_TRUE(JoinFiles(target, sources));

        EXPECT_EQ(read(target), "A;old;A;");
        EXPECT_EQ(fs::path(sources[1]).lexically_normal(), fs::path(path(kJoinTempName)));
        EXPECT_FALSE(fs::exists(path(kJoinTempName)));
    }
}

TEST_F(FileUtilsTest, JoinLeavesTheTargetAloneWhenItsOldContentCannotBeCopied) {
    const std::string target = write("joined.txt", "old");
    fs::create_directory(path(kJoinTempName)); // the copy cannot be written
    std::vector<std::string> sources{write("a.txt", "A"), target};

    EXPECT_FALSE(JoinFiles(target, sources));
    EXPECT_EQ(read(target), "old");
}

TEST_F(FileUtilsTest, FailedJoinLeavesNoPartialTarget) {
    const HangGuard guard;
    const std::string a = write("a.txt", "A;");
    const std::string b = write("b.txt", "B;");
    fs::create_directory(path("folder"));
    ASSERT_EQ(::mkfifo(path("pipe").c_str(), 0600), 0);
    const struct {
        const char* what;
        std::string target;
        std::vector<std::string> sources;
    } cases[] = {
        {"missing source", path("joined.txt"), {a, path("missing.txt"), b}},
        {"folder as source", path("joined.txt"), {a, path("folder"), b}},
        {"pipe as source", path("joined.txt"), {a, path("pipe"), b}},
        {"device as source", path("joined.txt"), {a, "/dev/zero", b}},
        {"target cannot be created", path("no/such/folder/joined.txt"), {a}},
        {"target is a folder", path("folder"), {a}},
    };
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
    EXPECT_EQ(entries(), (std::vector<std::string>{"a.txt", "b.txt", "folder", "joined.txt", "pipe"}));
}

TEST_F(FileUtilsTest, JoinReplacesALinkPlantedAsTheTargetInsteadOfFollowingIt) {
    const std::string victim = write("victim.txt", "precious");
    fs::create_symlink(victim, path("joined.txt"));
    std::vector<std::string> sources{write("a.txt", "A;")};

    EXPECT_TRUE(JoinFiles(path("joined.txt"), sources));

    EXPECT_EQ(read(victim), "precious");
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
    const std::string destination = write("destination.txt", "old content that is longer");
    ASSERT_EQ(::chmod(source.c_str(), 0640), 0);
    ASSERT_EQ(::chmod(destination.c_str(), 0444), 0);
    const timespec times[2] = {{1000000000, 0}, {1000000000, 123456789}};
    ASSERT_EQ(::utimensat(AT_FDCWD, source.c_str(), times, 0), 0);

    EXPECT_TRUE(CopyOneFile(source, destination));

    EXPECT_EQ(read(destination), "new content");
    const struct stat copied = info(destination);
    EXPECT_EQ(copied.st_mode & 07777, 0640u);
    EXPECT_EQ(copied.st_mtim.tv_sec, 1000000000);
    EXPECT_EQ(copied.st_mtim.tv_nsec, 123456789);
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
    ASSERT_EQ(::mkfifo(path("pipe").c_str(), 0600), 0);
    const std::string source = write("source.txt", "content");
    fs::create_hard_link(source, path("link.txt"));
    fs::create_directory(path("folder"));
    const struct {
        const char* what;
        std::string source;
        std::string destination;
        bool destinationRemains;
    } cases[] = {
        {"missing source", path("missing.txt"), path("copy.txt"), false},
        {"onto itself", source, source, true},
        {"onto another name of itself", source, path("link.txt"), true},
        {"onto a folder", source, path("folder"), true},
        {"a folder onto a file", path("folder"), source, true},
        {"a pipe", path("pipe"), path("copy.txt"), false},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.what);
        EXPECT_FALSE(CopyOneFile(item.source, item.destination));
        EXPECT_EQ(fs::exists(item.destination), item.destinationRemains);
        EXPECT_EQ(read(source), "content");
    }
}

TEST_F(FileUtilsTest, ForceFoldersCreatesAllMissingLevels) {
    EXPECT_TRUE(ForceFolders(path("x/y/z/")));
    EXPECT_TRUE(FolderExists(path("x/y/z")));
    EXPECT_TRUE(ForceFolders(path("x/y")));
    EXPECT_TRUE(ForceFolders("/"));
}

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
    EXPECT_EQ(DriveRoot("/"), "/");
    const std::string inside = path("not/yet/there.txt");
    const std::string root = DriveRoot(inside);
    EXPECT_EQ(root.back(), '/');
    EXPECT_EQ(inside.rfind(root, 0), 0u) << root;
    EXPECT_TRUE(DriveAccessible(root));
    EXPECT_GE(FreeDiskSpace(root), 0);

    EXPECT_FALSE(DriveAccessible(""));
    EXPECT_EQ(FreeDiskSpace(path("missing/")), -1);
    EXPECT_FALSE(IsFloppyDrive('a'));
    EXPECT_FALSE(IsReadOnlyCD(root));
    EXPECT_FALSE(IsWritableCD(root));
}

TEST_F(FileUtilsTest, FileSizeAndDeletion) {
    const std::string file = write("five.txt", "12345");
    EXPECT_EQ(FileSizeOf(file), 5u);
    EXPECT_EQ(FileSizeOf(m_dir.string()), 0u);
    EXPECT_EQ(FileSizeOf(path("missing.txt")), 0u);

    EXPECT_TRUE(ShellDeleteFile(file, true));
    EXPECT_FALSE(fs::exists(file));
    EXPECT_FALSE(ShellDeleteFile(file, false));
    EXPECT_FALSE(ShellDeleteFile(m_dir.string(), false));
    EXPECT_TRUE(FolderExists(m_dir.string()));
}

TEST(WaitSecondsTest, ProcessesMessagesUntilTheTimeHasPassed) {
    int processed = 0;
    const uint32_t start = TickCount();
    WaitSeconds(0.05, [&] { ++processed; });
    EXPECT_GT(static_cast<uint32_t>(TickCount() - start), 50u);
    EXPECT_GE(processed, 1);

    processed = 0;
    WaitSeconds(0, [&] { ++processed; });
    EXPECT_GE(processed, 1);
}

} // namespace
