#pragma once

// What the tests of the list files and of the save command share: a folder of their own, the
// byte-exact fixtures, and lists built from records.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "core/hyphenrec.h"
#include "core/treclist.h"
#include "core/word_list.h"
#include "tests/support/word_lists.h"

// A fresh folder per test, removed afterwards.
class ListFileFolder : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        m_folder = std::filesystem::temp_directory_path() /
                   (std::string("cesurix_list_files_") + info->name() + "_" + std::to_string(std::random_device()()));
        std::filesystem::remove_all(m_folder);
        std::filesystem::create_directories(m_folder);
    }
    void TearDown() override { std::filesystem::remove_all(m_folder); }

    std::string path(const std::string& name) const { return (m_folder / name).string(); }
    // With the system's own separator at its end, as a folder chosen in the program ends.
    std::string folder() const { return (m_folder / "").string(); }

    std::string write(const std::string& name, const std::string& bytes) const {
        std::ofstream(path(name), std::ios::binary) << bytes;
        return path(name);
    }

    std::filesystem::path m_folder;
};

inline std::string readBytes(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

inline std::string fixture(const std::string& name) {
    return readBytes(std::string(CESURIX_TEST_DATA) + "/list_files/" + name);
}

inline std::string utf16le(const std::u16string& text, bool bom = true) {
    std::string bytes = bom ? "\xFF\xFE" : "";
    for (const char16_t unit : text) {
        bytes.push_back(static_cast<char>(unit & 0xFF));
        bytes.push_back(static_cast<char>(unit >> 8));
    }
    return bytes;
}

inline std::unique_ptr<hyphenrec> record(int story, int line, int footnote, int footnoteonpage, int table, int cell,
                                  std::string page, int pageline, int bookdoc, int inlineframe) {
    return std::make_unique<hyphenrec>(hyphenrec{story, line, footnote, footnoteonpage, table, cell,
                                                 std::move(page), pageline, bookdoc, inlineframe});
}

using testsupport::wordsOf;
