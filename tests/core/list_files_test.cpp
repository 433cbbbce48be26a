#include "core/list_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "core/collation.h"
#include "core/ordering.h"
#include "core/ports.h"
#include "core/program_state.h"
#include "tests/support/port_fakes.h"
#include "util/utf.h"

namespace fs = std::filesystem;

namespace {

using testsupport::RecordingMessages;
using testsupport::RecordingView;

// A fresh folder per test, removed afterwards.
class ListFiles : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        m_folder = fs::temp_directory_path() /
                   (std::string("cesurix_list_files_") + info->name() + "_" + std::to_string(getpid()));
        fs::remove_all(m_folder);
        fs::create_directories(m_folder);
    }
    void TearDown() override { fs::remove_all(m_folder); }

    std::string path(const std::string& name) const { return (m_folder / name).string(); }
    std::string folder() const { return m_folder.string() + "/"; }

    std::string write(const std::string& name, const std::string& bytes) const {
        std::ofstream(path(name), std::ios::binary) << bytes;
        return path(name);
    }

    fs::path m_folder;
};

std::string readBytes(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

std::string fixture(const std::string& name) {
    return readBytes(std::string(CESURIX_TEST_DATA) + "/list_files/" + name);
}

std::string utf16le(const std::u16string& text, bool bom = true) {
    std::string bytes = bom ? "\xFF\xFE" : "";
    for (const char16_t unit : text) {
        bytes.push_back(static_cast<char>(unit & 0xFF));
        bytes.push_back(static_cast<char>(unit >> 8));
    }
    return bytes;
}

std::string utf16be(const std::u16string& text) {
    std::string bytes = "\xFE\xFF";
    for (const char16_t unit : text) {
        bytes.push_back(static_cast<char>(unit >> 8));
        bytes.push_back(static_cast<char>(unit & 0xFF));
    }
    return bytes;
}

std::unique_ptr<hyphenrec> record(int story, int line, int footnote, int footnoteonpage, int table, int cell,
                                  std::string page, int pageline, int bookdoc, int inlineframe) {
    return std::make_unique<hyphenrec>(hyphenrec{story, line, footnote, footnoteonpage, table, cell,
                                                 std::move(page), pageline, bookdoc, inlineframe});
}

// The list of the fixtures: one word with three occurrences (main text, footnote, inline
// frame), a word brought back by Undo, a word on a page whose name holds ":".
void fillExample(TMyStringList& list) {
    auto three = std::make_unique<Treclist>();
    three->add(record(3, 12, -1, -1, -1, -1, "7", 5, -1, -1));
    three->add(record(3, 2, 1, 1, -1, -1, "9", 30, -1, -1));
    three->add(record(5, 1, -1, -1, -1, -1, "4", 1, -1, 1));
    list.add(u"hyphen!ation", std::move(three));
    list.add(u"re!cord");
    auto one = std::make_unique<Treclist>();
    one->add(record(1, 7, -1, -1, 2, 4, "A:iv", 3, 2, -1));
    list.add(u"über!all", std::move(one));
}

std::vector<std::u16string> wordsOf(const TMyStringList& list) {
    std::vector<std::u16string> words;
    for (int i = 0; i < list.count(); ++i)
        words.push_back(list.word(i));
    return words;
}

TEST_F(ListFiles, SaveWritesTheThreeFilesByteForByte) {
    RecordingView view(-1);
    ProgramState state(&view);
    state.CollationLocale = "en_US";
    state.DefaultFolder = folder();
    fillExample(state.WordList);
    RecordingMessages messages;

    SaveLists(state, messages);

    for (const char* name : {kWorkFileName, kPerPageFileName, kAlphabeticFileName}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(readBytes(path(name)), fixture(name));
    }
    EXPECT_EQ(wordsOf(state.WordList), (std::vector<std::u16string>{u"hyphen!ation", u"re!cord", u"über!all"}));
    EXPECT_EQ(state.HyphenationCount, 5);
    EXPECT_EQ(view.rows, -1) << "the count did not change, the view is not told";
    EXPECT_EQ(messages.errors(), 0);
    // Nothing but the three files is left behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(m_folder), fs::directory_iterator()), 3);
}

TEST_F(ListFiles, SavingALoadedWorkFileMergesItAndTellsTheView) {
    RecordingView view(-1);
    ProgramState state(&view);
    state.CollationLocale = "en_US";
    state.DefaultFolder = folder();
    ASSERT_TRUE(LoadWorkFile(state.WordList, std::string(CESURIX_TEST_DATA) + "/list_files/hyphens.txt"));
    ASSERT_EQ(state.WordList.count(), 5);
    EXPECT_EQ(state.WordList.occurrences(3), nullptr) << "the word without a location";
    RecordingMessages messages;

    SaveLists(state, messages);

    EXPECT_EQ(wordsOf(state.WordList), (std::vector<std::u16string>{u"hyphen!ation", u"re!cord", u"über!all"}));
    EXPECT_EQ(view.rows, 3);
    EXPECT_EQ(readBytes(path(kWorkFileName)), fixture(kWorkFileName));
    EXPECT_EQ(readBytes(path(kPerPageFileName)), fixture(kPerPageFileName));
}

TEST_F(ListFiles, WorkFileReadsBackWithAllTenFields) {
    TMyStringList saved;
    auto add = [&](std::u16string word, std::unique_ptr<hyphenrec> rec) {
        auto occurrences = std::make_unique<Treclist>();
        occurrences->add(std::move(rec));
        saved.add(std::move(word), std::move(occurrences));
    };
    add(u"hyp!hen", record(3, 12, -1, -1, -1, -1, "7", 5, -1, -1));
    add(u"Über-all", record(2147483647, -2147483648, 4, 2, 9, 11, "xiv", 40, 3, 1));
    add(u"sec!tion", record(1, 1, -1, -1, -1, -1, "B:12", 1, -1, -1));
    add(u"zo!ë met spatie", record(1, 2, 3, 4, 5, 6, "ü", 7, 8, 9));
    add(u"leeg", record(0, 0, 0, 0, 0, 0, "", 0, 0, 0));
    SaveWorkFile(saved, path(kWorkFileName));

    TMyStringList loaded;
    loaded.add(u"left over");
    ASSERT_TRUE(LoadWorkFile(loaded, path(kWorkFileName)));

    ASSERT_EQ(loaded.count(), saved.count());
    for (int i = 0; i < saved.count(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(loaded.word(i), saved.word(i));
        ASSERT_EQ(loaded.occurrences(i)->count(), 1);
        EXPECT_EQ(*loaded.occurrences(i)->record(0), *saved.occurrences(i)->record(0));
    }
}

TEST_F(ListFiles, ReaderTakesEveryEncodingAndLineEnd) {
    const auto joined = [](std::u16string_view end, std::u16string_view last) {
        return u"hyp!hen" + std::u16string(end) + u"3:12:-1:-1:-1:-1:7:5:-1:-1" + std::u16string(end) +
               u"ré!cord" + std::u16string(end) + u"1:2:-1:-1:-1:-1:iv:3:-1:-1" + std::u16string(last);
    };
    const std::u16string pairs = joined(u"\r\n", u"\r\n");
    const std::string utf8 = utf16ToUtf8(pairs);
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"UTF-16LE", utf16le(pairs)},
        {"UTF-16BE", utf16be(pairs)},
        {"UTF-8 with mark", "\xEF\xBB\xBF" + utf8},
        {"8-bit", utf8},
        {"LF", utf16le(joined(u"\n", u"\n"))},
        {"CR", utf16le(joined(u"\r", u""))},
        {"mixed", utf16le(u"hyp!hen\n3:12:-1:-1:-1:-1:7:5:-1:-1\r\nré!cord\r1:2:-1:-1:-1:-1:iv:3:-1:-1")},
        {"NUL ends the text", utf16le(pairs + u'\0' + u"x!y\r\n1:1:1:1:1:1:1:1:1:1\r\n")},
        {"odd last line", utf16le(pairs + u"lonely")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TMyStringList list;
        ASSERT_TRUE(LoadWorkFile(list, write("in.txt", c.bytes)));
        EXPECT_EQ(wordsOf(list), (std::vector<std::u16string>{u"hyp!hen", u"ré!cord"}));
        EXPECT_EQ(list.occurrences(1)->record(0)->page, "iv");
    }
}

TEST_F(ListFiles, UnreadableRecordLineStopsAndKeepsThePairsBefore) {
    const std::u16string good = u"a!b\r\n1:1:-1:-1:-1:-1:7:5:-1:-1\r\nc!d\r\n2:2:-1:-1:-1:-1:8:6:-1:-1\r\n";
    for (const std::u16string bad : {u"3:3:-1:-1:-1:-1:9:7:-1", u"3:3:-1:-1:-1:-1:9:7:-1:x", u"3:3:-1:-1:-1:-1:9:7:-1:",
                                     u"3:3:a:-1:-1:-1:9:7:-1:-1", u"3:3:-1:-1:-1:-1:9:7:-1:99999999999",
                                     u"3:3:-1:-1:-1:-1:9:7:-1: 1", u"--3:3:-1:-1:-1:-1:9:7:-1:1"}) {
        SCOPED_TRACE(utf16ToUtf8(bad));
        TMyStringList list;
        EXPECT_FALSE(LoadWorkFile(list, write("in.txt", utf16le(good + u"e!f\r\n" + bad + u"\r\ng!h\r\n1:1:1:1:1:1:1:1:1:1\r\n"))));
        EXPECT_EQ(wordsOf(list), (std::vector<std::u16string>{u"a!b", u"c!d"}));
    }
}

TEST(ReadRecordLine, PageNamesMayHoldColons) {
    struct Case {
        std::u16string line;
        std::string page;
    } cases[] = {
        {u"1:2:3:4:5:6:A:12:7:8:9", "A:12"},
        {u"1:2:3:4:5:6:::7:8:9", ":"},
        {u"1:2:3:4:5:6::7:8:9", ""},
        {u"1:2:3:4:5:6:Sec 1:iv:x:7:8:9", "Sec 1:iv:x"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.page);
        hyphenrec rec;
        ASSERT_TRUE(ReadRecordLine(c.line, rec));
        EXPECT_EQ(rec, (hyphenrec{1, 2, 3, 4, 5, 6, c.page, 7, 8, 9}));
    }
}

TEST_F(ListFiles, PlainListsReadOneEntryPerLine) {
    struct Case {
        const char* what;
        std::string bytes;
        std::vector<std::u16string> words;
    } cases[] = {
        {"numbered", utf16le(u"12 hyp-hen\r\n3 re-cord\r\n\r\n007 hyp-hen\r\n"), {u"12 hyp-hen", u"3 re-cord", u"007 hyp-hen"}},
        {"words with spaces, 8-bit", "hyp!hen en zo\nre!cord\n", {u"hyp!hen en zo", u"re!cord"}},
        {"one line of a work file", utf16le(u"hyp!hen\r\n"), {u"hyp!hen"}},
        {"empty", "", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TMyStringList list;
        ASSERT_TRUE(LoadWorkFile(list, write("in.txt", c.bytes)));
        EXPECT_EQ(wordsOf(list), c.words);
        for (int i = 0; i < list.count(); ++i)
            EXPECT_EQ(list.occurrences(i), nullptr);
    }
}

TEST_F(ListFiles, BadInputNeverThrowsPastTheReader) {
    std::mt19937 random(7);
    std::string binary(4096, '\0');
    for (char& c : binary)
        c = static_cast<char>(random() & 0xFF);
    binary[0] = '\x01';
    const std::string full = fixture(kWorkFileName);
    const std::string huge = path("huge.txt");
    fs::resize_file(write("huge.txt", "\xFF\xFE"), (std::uintmax_t{1} << 30) + 2); // sparse

    struct Case {
        const char* what;
        std::string file;
        bool expected;
    } cases[] = {
        {"truncated mid-record", write("cut.txt", full.substr(0, 150)), false},
        {"truncated mid-unit", write("odd.txt", full.substr(0, full.size() - 1)), true},
        {"binary", write("bin.txt", binary), true},
        {"UTF-32", write("u32.txt", std::string("\xFF\xFE\0\0h\0\0\0", 8)), true},
        {"Latin-1", write("latin1.txt", "hyph\xE9n!\n1:1:-1:-1:-1:-1:\xE9:1:-1:-1\n"), true},
        {"huge", huge, false},
        {"a folder", folder(), false},
        {"missing", path("missing.txt"), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TMyStringList list;
        bool result = !c.expected;
        EXPECT_NO_THROW(result = LoadWorkFile(list, c.file));
        EXPECT_EQ(result, c.expected);
    }
}

TEST_F(ListFiles, ClassifyFileByNameAndFirstLine) {
    struct Case {
        const char* name;
        std::string bytes;
        int expected;
    } cases[] = {
        {"book.INDD", "", 10}, {"book.indd", "", 10}, {"book.Indd", "", 10},
        {"numbered.txt", "12 hyp-hen\r\nmore", 3},
        {"words.txt", "a12 hyp-hen\r\n", 0},
        {"nospace.txt", "hyp-hen\r\n", 99},
        {"nobreak.txt", "12 hyphen\r\n", 99},
        {"long.txt", std::string(99, 'x') + " a-b", 99},
        {"short enough.txt", std::string(95, '1') + " a-b\nnext", 3},
        {"leading space.txt", " hyp!hen", 3},
        {"utf16.txt", utf16le(u"hyp!hen"), 3},
        {"work.txt", fixture(kWorkFileName), 3},
        {"empty.txt", "", 99},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ClassifyFile(write(c.name, c.bytes)), c.expected);
    }
    EXPECT_EQ(ClassifyFile(path("missing.txt")), 99);
    EXPECT_EQ(ClassifyFile(folder()), 99);
}

TEST_F(ListFiles, FailedWriteLeavesTheEarlierFileIntact) {
    const std::string earlier = fixture(kWorkFileName);
    const std::string target = write(kWorkFileName, earlier);
    TMyStringList list;
    for (int i = 0; i < 1000; ++i) {
        auto occurrences = std::make_unique<Treclist>();
        occurrences->add(record(i, i, -1, -1, -1, -1, "1", i, -1, -1));
        list.add(u"long!er", std::move(occurrences));
    }

    // The file size limit makes the write fail part-way, as a full disk would.
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = 1000;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    try {
        SaveWorkFile(list, target);
        ADD_FAILURE() << "no error";
    } catch (const ListFileError& e) {
        EXPECT_EQ(std::string(e.what()), "Cannot write \"" + target + "\": File too large");
    }
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_EQ(readBytes(target), earlier);
    EXPECT_EQ(std::distance(fs::directory_iterator(m_folder), fs::directory_iterator()), 1)
        << "the temporary file is removed";
}

TEST_F(ListFiles, SaveIntoAFolderThatIsAFileFailsWithItsName) {
    ProgramState state;
    state.DefaultFolder = write("plain", "x") + "/";
    fillExample(state.WordList);
    RecordingMessages messages;
    try {
        SaveLists(state, messages);
        FAIL() << "no error";
    } catch (const ListFileError& e) {
        EXPECT_EQ(std::string(e.what()), "Cannot write \"" + state.DefaultFolder + "hyphens.txt\": Not a directory");
    }
    EXPECT_EQ(readBytes(path("plain")), "x");
}

// The loader and IsWorkFile tell a work file from a plain list by the same rule.
TEST_F(ListFiles, DamagedFirstRecordLineIsADamagedWorkFileNotAPlainList) {
    const std::u16string good = u"hyp!hen\r\n3:12:-1:-1:-1:-1:7:5:-1:-1\r\n";
    const std::u16string rest = u"re!cord\r\n1:2:-1:-1:-1:-1:iv:3:-1:-1\r\n";
    struct Case {
        const char* what;
        std::string bytes;
        bool loaded;
        std::vector<std::u16string> words;
        bool workFile;
    } cases[] = {
        {"nine fields first", utf16le(u"hyp!hen\r\n3:12:-1:-1:-1:-1:7:5:-1\r\n" + rest), false, {}, true},
        {"letter in a number first", utf16le(u"hyp!hen\r\n3:1x:-1:-1:-1:-1:7:5:-1:-1\r\n" + rest), false, {}, true},
        {"8-bit, four fields first", "hyp!hen\n3:12:-1:-1\nre!cord\n", false, {}, true},
        {"damaged later", utf16le(good + u"re!cord\r\n1:2:-1:-1:-1:-1:iv:3\r\n"), false, {u"hyp!hen"}, true},
        {"intact", utf16le(good + rest), true, {u"hyp!hen", u"re!cord"}, true},
        {"numbered list", utf16le(u"12 hyp-hen\r\n3 re-cord\r\n"), true, {u"12 hyp-hen", u"3 re-cord"}, false},
        {"web address second", "12 hyp-hen\n4 http://www.exam-ple.com:8080/a\n",
         true, {u"12 hyp-hen", u"4 http://www.exam-ple.com:8080/a"}, false},
        {"one line", utf16le(u"hyp!hen\r\n"), true, {u"hyp!hen"}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string file = write("in.txt", c.bytes);
        TMyStringList list;
        EXPECT_EQ(LoadWorkFile(list, file), c.loaded);
        EXPECT_EQ(wordsOf(list), c.words);
        EXPECT_EQ(IsWorkFile(file), c.workFile);
    }
}

// A list as shown, holding words without occurrences (a plain list, Undo), is saved, opened
// and saved again: every word survives and the second save gives the same bytes.
TEST_F(ListFiles, WordsWithoutOccurrencesSurviveSaveAndOpen) {
    const auto withOne = [](int story) {
        auto occurrences = std::make_unique<Treclist>();
        occurrences->add(record(story, 4, -1, -1, -1, -1, "2", story, -1, -1));
        return occurrences;
    };
    struct Case {
        const char* what;
        std::function<void(TMyStringList&)> fill;
        std::vector<std::u16string> shown;
        std::u16string withoutOccurrences;
    } cases[] = {
        {"plain list, opened", [](TMyStringList& list) {
             ASSERT_TRUE(LoadWorkFileBytes(list, "zo!ë\nhyp!hen\nab!c\n"));
             int count = 0;
             RecordingMessages messages;
             SortAndMerge(list, count, WordCollator("en_US"), messages);
         },
         {u"ab!c", u"hyp!hen", u"zo!ë"}, u"zo!ë"},
        {"mixed", [&](TMyStringList& list) {
             list.add(u"ab!c");
             list.add(u"hyp!hen", withOne(3));
             list.add(u"re!cord");
         }, {u"ab!c", u"hyp!hen", u"re!cord"}, u"ab!c"},
        {"a word with and without occurrences", [&](TMyStringList& list) {
             list.add(u"");
             list.add(u"Hyp!hen");
             list.add(u"hyp!hen", withOne(3));
             list.add(u"re!cord");
             list.add(u"re!cord");
         }, {u"hyp!hen", u"re!cord"}, u"re!cord"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(m_folder);
        fs::create_directories(m_folder / "first");
        fs::create_directories(m_folder / "second");
        RecordingMessages messages;
        ProgramState state;
        state.CollationLocale = "en_US";
        c.fill(state.WordList);
        state.DefaultFolder = folder() + "first/";
        SaveLists(state, messages);
        EXPECT_EQ(wordsOf(state.WordList), c.shown);
        EXPECT_NE(readBytes(path("first/hyphens.txt")).find(utf16le(c.withoutOccurrences + u"\r\n0:0:-1:-1:-1:-1::-1:-1:-1\r\n", false)),
                  std::string::npos);
        EXPECT_EQ(readBytes(path("first/hyphs_perpage.txt")).find(utf16le(u"0:0", false)), std::string::npos);

        // As the open command reads it back.
        ProgramState reopened;
        reopened.CollationLocale = "en_US";
        ASSERT_TRUE(LoadWorkFile(reopened.WordList, path("first/hyphens.txt")));
        SortAndMerge(reopened, messages);
        EXPECT_EQ(wordsOf(reopened.WordList), c.shown);
        for (int i = 0; i < reopened.WordList.count(); ++i) {
            const Treclist* before = state.WordList.occurrences(i);
            const Treclist* after = reopened.WordList.occurrences(i);
            EXPECT_EQ(after ? after->count() : 0, before ? before->count() : 0) << i;
        }
        reopened.DefaultFolder = folder() + "second/";
        SaveLists(reopened, messages);
        for (const char* name : {kWorkFileName, kPerPageFileName, kAlphabeticFileName}) {
            SCOPED_TRACE(name);
            EXPECT_EQ(readBytes(path(std::string("second/") + name)), readBytes(path(std::string("first/") + name)));
        }
        EXPECT_EQ(messages.errors(), 0);
    }
}

TEST(LoadWorkFileBytes, UnmarkedTextThatIsNotUtf8IsReadInTheAnsiCodePage) {
    struct Case {
        const char* what;
        std::string bytes;
        int codePage;
        std::u16string word;
        std::string page;
    } cases[] = {
        {"1252", "caf\xE9!s\n", 1252, u"café!s", ""},
        {"1251", "caf\xE9!s\n", 1251, u"caf\u0439!s", ""},
        {"valid UTF-8 stays UTF-8", "caf\xC3\xA9!s\n", 1251, u"café!s", ""},
        {"a stray byte in UTF-8", "caf\xC3\xA9!s \xA9\n", 1252, u"cafÃ©!s ©", ""},
        {"932, double-byte", "\x83\x65\x83\x58!\x83\x67\n", 932, u"テス!ト", ""},
        {"a work file with a page", "hyph\xE9n!\n1:1:-1:-1:-1:-1:\xE9:1:-1:-1\n", 1252, u"hyphén!", "\xC3\xA9"},
        {"unsupported code page reads as 1252", "caf\xE9!s\n", 0, u"café!s", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TMyStringList list;
        ASSERT_TRUE(LoadWorkFileBytes(list, c.bytes, c.codePage));
        ASSERT_EQ(list.count(), 1);
        EXPECT_EQ(list.word(0), c.word);
        if (!c.page.empty()) {
            EXPECT_EQ(list.occurrences(0)->record(0)->page, c.page);
        }
    }
}

TEST_F(ListFiles, LoadWorkFilePassesTheCodePageOn) {
    TMyStringList list;
    ASSERT_TRUE(LoadWorkFile(list, write("old.txt", "caf\xE9!s\r\n"), 1253));
    EXPECT_EQ(wordsOf(list), (std::vector<std::u16string>{u"caf\u03B9!s"}));
}

// A writer that opens the pipe as soon as anyone reads it, writes a short list and closes.
class PipeWriter final {
public:
    explicit PipeWriter(std::string fifo) : m_thread([this, fifo] {
        int fd = -1;
        while (!m_stop && (fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK)) < 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (fd >= 0) {
            const char text[] = "12 hyp-hen\n1:1:-1:-1:-1:-1:1:1:-1:-1\n";
            (void)!::write(fd, text, sizeof text - 1);
            ::close(fd);
        }
    }) {}
    ~PipeWriter() {
        m_stop = true;
        m_thread.join();
    }

private:
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

TEST_F(ListFiles, FilesThatAreNotRegularAreRefusedBeforeReading) {
    const std::string fifo = path("pipe.txt");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string& file : {fifo, std::string("/dev/zero")}) {
        SCOPED_TRACE(file);
        {
            PipeWriter writer(fifo);
            EXPECT_EQ(ClassifyFile(file), kFileKindUnusable);
        }
        {
            PipeWriter writer(fifo);
            TMyStringList list;
            EXPECT_FALSE(LoadWorkFile(list, file));
            EXPECT_EQ(list.count(), 0);
        }
        {
            PipeWriter writer(fifo);
            EXPECT_FALSE(IsWorkFile(file));
        }
    }
}

TEST_F(ListFiles, TheThreeFilesAreReplacedTogetherOrNotAtAll) {
    const std::string oldWork = write(kWorkFileName, "old work");
    const std::string oldPerPage = write(kPerPageFileName, "old per page");
    // The report cannot take the place of a folder: the last rename would fail.
    fs::create_directory(path(kAlphabeticFileName));
    ProgramState state;
    state.CollationLocale = "en_US";
    state.DefaultFolder = folder();
    state.DamagedFiles = {oldWork};
    fillExample(state.WordList);
    RecordingMessages messages;
    try {
        SaveLists(state, messages);
        ADD_FAILURE() << "no error";
    } catch (const ListFileError& e) {
        EXPECT_EQ(std::string(e.what()), "Cannot write \"" + path(kAlphabeticFileName) + "\": Is a directory");
    }
    EXPECT_EQ(readBytes(oldWork), "old work");
    EXPECT_EQ(readBytes(oldPerPage), "old per page");
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(m_folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{kWorkFileName, kAlphabeticFileName, kPerPageFileName}));
}

TEST_F(ListFiles, SaveRemovesTemporaryFilesOfAKilledSave) {
    const pid_t child = fork();
    if (child == 0)
        _exit(0);
    ASSERT_GT(child, 0);
    waitpid(child, nullptr, 0); // its number now names no process
    const std::string dead = std::to_string(child);
    const std::vector<std::string> stale = {".hyphens.txt.cesurix-" + dead + "-Ab12Cd",
                                            ".hyphs_alphabetic.txt.cesurix-" + dead + "-zzzzzz"};
    const std::vector<std::string> kept = {".hyphens.txt.backup", ".hyphens.txt.XyZ123",
                                           ".notes.txt.cesurix-" + dead + "-Ab12Cd",
                                           "hyphens.txt.cesurix-" + dead + "-Ab12Cd",
                                           ".hyphens.txt.cesurix-" + std::to_string(getpid()) + "-Ab12Cd"};
    for (const std::string& name : stale)
        write(name, "stale");
    for (const std::string& name : kept)
        write(name, "mine");
    ProgramState state;
    state.CollationLocale = "en_US";
    state.DefaultFolder = folder();
    fillExample(state.WordList);
    RecordingMessages messages;
    SaveLists(state, messages);
    for (const std::string& name : stale)
        EXPECT_FALSE(fs::exists(path(name))) << name;
    for (const std::string& name : kept)
        EXPECT_EQ(readBytes(path(name)), "mine") << name;
}

TEST_F(ListFiles, SaveKeepsAFileThatFailedToLoadBesideIt) {
    const std::string damaged = write(kWorkFileName, "damaged");
    write("hyphens.txt.damaged", "kept before");
    ProgramState state;
    state.CollationLocale = "en_US";
    state.DefaultFolder = folder();
    fillExample(state.WordList);
    state.DamagedFiles = {folder() + "./" + kWorkFileName}; // the same file by another name
    RecordingMessages messages;

    const std::string kept = SaveLists(state, messages);
    EXPECT_EQ(kept, path("hyphens.txt.damaged.1"));
    EXPECT_EQ(readBytes(kept), "damaged");
    EXPECT_EQ(readBytes(path("hyphens.txt.damaged")), "kept before");
    EXPECT_EQ(readBytes(damaged), fixture(kWorkFileName));
    EXPECT_EQ(KeptDamagedStatus(kept), "Saved; the file that failed to load is kept as " + kept);

    // The file now holds the saved list: a second save keeps nothing.
    EXPECT_EQ(SaveLists(state, messages), "");
    EXPECT_FALSE(fs::exists(path("hyphens.txt.damaged.2")));
}

} // namespace
