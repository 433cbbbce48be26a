// List files far larger than the writer's buffer, with lines longer than it: the text must
// come out whole across every flush and read back the same.

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>


#include "core/file_bytes.h"
#include "core/list_files.h"
#include "util/utf.h"
#include "core/word_list.h"

namespace fs = std::filesystem;

namespace {

class LargeListFiles : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        m_folder = fs::temp_directory_path() /
                   (std::string("cesurix_large_list_files_") + info->name() + "_" + std::to_string(std::random_device()()));
        fs::remove_all(m_folder);
        fs::create_directories(m_folder);
    }
    void TearDown() override { fs::remove_all(m_folder); }

    std::string path(const std::string& name) const { return (m_folder / name).string(); }

    fs::path m_folder;
};

std::u16string readUtf16le(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), {}};
    std::u16string text;
    for (size_t i = 0; i + 1 < bytes.size(); i += 2)
        text.push_back(static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                             (static_cast<unsigned char>(bytes[i + 1]) << 8)));
    return text;
}

std::u16string number(int32_t value) {
    return utf8ToUtf16(std::to_string(value));
}

// A word of 2,500,000 units, longer than any buffer, sits among 20,000 short ones; the fields
// take the extremes of their range and the pages hold letters beyond ASCII.
TEST_F(LargeListFiles, WorkFileReadsBackWholeAcrossEveryBuffer) {
    TMyStringList saved;
    const int32_t extremes[] = {INT32_MIN, -1, 0, 7, INT32_MAX};
    for (int i = 0; i < 20'000; ++i) {
        std::u16string word = u"wo!rd" + number(i);
        if (i == 12'345)
            word = std::u16string(2'500'000, u'x') + u"!y";
        auto occurrences = std::make_unique<Treclist>();
        occurrences->add(std::make_unique<hyphenrec>(
            hyphenrec{extremes[i % 5], i, extremes[(i + 1) % 5], extremes[(i + 2) % 5], extremes[(i + 3) % 5],
                      extremes[(i + 4) % 5], i % 3 == 0 ? "xi:ü" + std::to_string(i) : std::to_string(i), i % 61,
                      extremes[(i + 2) % 5], extremes[i % 5]}));
        saved.add(std::move(word), std::move(occurrences));
    }
    core::SaveWorkFile(saved, path(kWorkFileName));

    TMyStringList loaded;
    ASSERT_TRUE(core::LoadWorkFile(loaded, path(kWorkFileName)));
    ASSERT_EQ(loaded.count(), saved.count());
    for (int i = 0; i < saved.count(); ++i) {
        SCOPED_TRACE(i);
        ASSERT_EQ(loaded.word(i), saved.word(i));
        ASSERT_NE(loaded.occurrences(i), nullptr);
        ASSERT_EQ(*loaded.occurrences(i)->record(0), *saved.occurrences(i)->record(0));
    }
}

// One word with 100,000 occurrences gives a line many buffers long.
TEST_F(LargeListFiles, AlphabeticLineLongerThanTheBufferComesOutWhole) {
    TMyStringList list;
    auto many = std::make_unique<Treclist>();
    std::u16string expected = u"\uFEFFmany!fold";
    for (int k = 0; k < 100'000; ++k) {
        const bool footnote = k % 7 == 0;
        many->add(std::make_unique<hyphenrec>(hyphenrec{1, k, footnote ? 3 : -1, footnote ? k % 5 : -1, -1, -1,
                                                        "é" + std::to_string(k % 400), k % 60, -1, -1}));
        expected += (k == 0 ? u" p.é" : u"; p.é") + number(k % 400) + u" l." + number(k % 60);
        if (footnote)
            expected += u" fn." + number(k % 5) + u" l." + number(k);
    }
    expected += u"\r\n";
    list.add(u"many!fold", std::move(many));
    list.add(u"un!do");
    expected += u"un!do\r\n";

    core::SaveAlphabetic(list, path(kAlphabeticFileName));
    EXPECT_EQ(readUtf16le(path(kAlphabeticFileName)), expected);
}

// Released large storage is handed out again: a smaller request takes part of it, a larger one
// never does, and two live storages never share a byte.
TEST(LargeStorage, ReleasedStorageServesLaterRequestsWhole) {
    constexpr size_t kLarge = size_t{16} << 20;
    constexpr size_t kSmaller = size_t{8} << 20;
    auto* first = static_cast<unsigned char*>(core::allocateLarge(kLarge));
    std::memset(first, 1, kLarge);
    core::releaseLarge(first, kLarge);

    auto* smaller = static_cast<unsigned char*>(core::allocateLarge(kSmaller));
    std::memset(smaller, 2, kSmaller);
    auto* larger = static_cast<unsigned char*>(core::allocateLarge(kLarge));
    std::memset(larger, 3, kLarge);
    EXPECT_TRUE(std::all_of(smaller, smaller + kSmaller, [](unsigned char b) { return b == 2; }));
    EXPECT_TRUE(larger + kLarge <= smaller || smaller + kSmaller <= larger);
    core::releaseLarge(smaller, kSmaller);
    core::releaseLarge(larger, kLarge);
}

// Released storage is handed out piece by piece to requests smaller than it (the records of a
// merged open take the tables' storage this way), and released neighbours are joined: no two
// live pieces share a byte, and a size not a whole number of pages is served as well.
TEST(LargeStorage, PiecesOfReleasedStorageNeverOverlap) {
    constexpr size_t kReleased = size_t{24} << 20;
    auto* released = static_cast<unsigned char*>(core::allocateLarge(kReleased));
    std::memset(released, 1, kReleased);
    core::releaseLarge(released, kReleased);

    std::vector<size_t> sizes{size_t{4} << 20, (size_t{5} << 20) + 123, size_t{4} << 20, size_t{8} << 20};
    std::vector<unsigned char*> pieces;
    for (size_t i = 0; i < sizes.size(); ++i) {
        pieces.push_back(static_cast<unsigned char*>(core::allocateLarge(sizes[i])));
        std::memset(pieces.back(), static_cast<int>(10 + i), sizes[i]);
    }
    // Two released pieces side by side serve a request as large as both.
    core::releaseLarge(pieces[1], sizes[1]);
    core::releaseLarge(pieces[2], sizes[2]);
    sizes[1] += sizes[2];
    sizes.erase(sizes.begin() + 2);
    pieces.erase(pieces.begin() + 2);
    pieces[1] = static_cast<unsigned char*>(core::allocateLarge(sizes[1]));
    std::memset(pieces[1], 11, sizes[1]);
    const std::vector<unsigned char> values{10, 11, 13};
    for (size_t i = 0; i < pieces.size(); ++i) {
        const unsigned char value = values[i];
        EXPECT_TRUE(std::all_of(pieces[i], pieces[i] + sizes[i], [value](unsigned char b) { return b == value; }))
            << "piece " << i;
    }
    for (size_t i = 0; i < pieces.size(); ++i)
        core::releaseLarge(pieces[i], sizes[i]);
}

} // namespace
