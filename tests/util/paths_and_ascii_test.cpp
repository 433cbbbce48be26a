/*
 * Tables that pin down how a path splits into folder and file name, how case is ignored for ASCII
 * letters alone, and what counts as an extension.
 */
#include "util/ascii.h"
#include "util/paths.h"

#include <gtest/gtest.h>

#include <string>

TEST(Paths, FolderAndFileNameSplitAtTheLastSlash) {
    struct Case {
        std::string path;
        std::string folder;
        std::string fileName;
    };
    // Folder and file name put together give the path again in each row, so the slash stays with
    // the folder.
    const Case cases[] = {
        {"/a/b/c.indd", "/a/b/", "c.indd"},
        {"/c.indd", "/", "c.indd"},
        {"c.indd", "", "c.indd"},
        {"/a/b/", "/a/b/", ""},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(util::FolderOfPath(c.path), c.folder);
        EXPECT_EQ(util::fileNameOf(c.path), c.fileName);
    }
}

TEST(Ascii, OnlyAsciiCapitalsAreLowered) {
    EXPECT_EQ(util::asciiLower(std::string("AZaz@[`{\xC3\x89")), "azaz@[`{\xC3\x89");
    EXPECT_EQ(util::asciiLower(std::u16string(u"TODO.Txt \u00C9\u0130")), u"todo.txt \u00C9\u0130");
    EXPECT_TRUE(util::equalIgnoringAsciiCase("ToDo.TXT", "todo.txt"));
    EXPECT_FALSE(util::equalIgnoringAsciiCase("todo.txt", "todo.tx"));
    // These are the capital and small form of one accented letter; outside ASCII the bytes have to
    // be equal.
    EXPECT_FALSE(util::equalIgnoringAsciiCase("\xC3\x89", "\xC3\xA9"));
}

TEST(Ascii, ExtensionIsTheLastOneOfTheFileName) {
    struct Case {
        const char* path;
        bool indd;
    };
    // A name may be nothing but the extension, yet the dot is required, and a dot in a folder name
    // does not count.
    const Case cases[] = {
        {"/a/Book.INDD", true}, {"x.indd", true},       {".indd", true},          {"a.b.Indd", true},
        {"a.indd/b", false},    {"a.indd.txt", false},  {"a.inddx", false},       {"indd", false},
        {"a.ind", false},       {"/a.indd/", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(util::hasExtension(c.path, ".indd"), c.indd);
    }
}
