/*
 * Checks how JSON descriptions of a session, its documents and its books become a SessionModel,
 * and which message a faulty one gives. Texts are passed to readSessionText with a base folder and
 * a name for messages; tests that need real files write them to a TempFolder. Documents and books
 * may be given inline or as paths to files of their own, so a fault must be reported under the
 * file that holds it. The table-driven tests expect a SessionError for each row and compare its
 * message.
 */
#include "host/session_reader.h"

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <cstring>
#include <filesystem>
#include <functional>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/host/temp_folder.h"

using ::testing::HasSubstr;

namespace {

// Takes bare JSON members without the outer braces and puts the format field in front; the comma
// is added only when there are members.
std::string sessionWith(const std::string& fields) {
    return R"({"format": "cesurix-session/1")" + (fields.empty() ? "" : ", " + fields) + "}";
}

/// A path as the reader names it: absolute, and on Windows "/base" lies on the current drive.
std::string full(const std::string& path) {
    // Neither step needs the file to exist, so made-up folders such as "/base" will do.
    return std::filesystem::absolute(path).lexically_normal().string();
}

// The body must hold at least one member, because a comma already stands before it. The document
// has a name but no path, so it counts as unsaved.
std::string inlineDocument(const std::string& body) {
    return sessionWith(R"("documents": [{"name": "d.indd", )" + body + "}]");
}

} // namespace

TEST(SessionReader, FillsTheDefaults) {
    const SessionModel empty = readSessionText(sessionWith(""), "/base", "s.json");
    EXPECT_EQ(empty.version, "CS5");
    EXPECT_EQ(empty.windowTitles, std::vector<std::string>{"Adobe InDesign CS5"});
    // -1 means no active document. With documents open the default is the first one, index 0,
    // unless the session says null.
    EXPECT_EQ(empty.activeDocument, -1);

    const SessionModel session = readSessionText(
        sessionWith(R"("version": "CS3", "documents": [{"path": "sub/a.indd", "pages": ["1", "2"]}],
                       "books": [{"path": "b.indb", "contents": ["a.indd"]}])"),
        "/base", "s.json");
    // The default window title follows the version given in the session.
    EXPECT_EQ(session.windowTitles, std::vector<std::string>{"Adobe InDesign CS3"});
    EXPECT_EQ(session.activeDocument, 0);
    ASSERT_EQ(session.documents.size(), 1u);
    EXPECT_EQ(session.documents[0].path, full("/base/sub/a.indd"));
    EXPECT_EQ(session.documents[0].name, "a.indd");
    // Without a "spreads" field each page gets a spread of its own, numbered from 0.
    EXPECT_EQ(session.documents[0].spreads, (std::vector<std::vector<int>>{{0}, {1}}));
    ASSERT_EQ(session.books.size(), 1u);
    EXPECT_EQ(session.books[0].contents, std::vector<std::string>{full("/base/a.indd")});

    // An explicit null leaves no document active although one is open, and an unsaved document has
    // an empty path.
    const SessionModel none = readSessionText(
        sessionWith(R"("documents": [{"name": "Untitled-1"}], "activeDocument": null)"), "/base", "s.json");
    EXPECT_EQ(none.activeDocument, -1);
    EXPECT_EQ(none.documents[0].path, "");
}

TEST(SessionReader, ReadsNamedFilesRelativeToTheFileNamingThem) {
    TempFolder folder;
    std::filesystem::create_directories(folder.file("books"));
    // The book lies one folder deeper than the session, so "../ch1.indd" finds the chapter only
    // when it is resolved against the book's own folder.
    folder.write("books/b.indb", R"({"format": "cesurix-book/1", "contents": ["../ch1.indd"]})");
    // In a raw string the backslash sequence reaches the JSON parser as written and is decoded
    // there. The expected text below uses the compiler's escape for the same character.
    folder.write("ch1.indd", R"({"format": "cesurix-document/1", "pages": ["1"],
        "stories": [{"lines": ["a\u00ADb", "c"], "frames": [{"page": 0, "lines": 2}]}]})");
    // A plain string names a file to read, whereas an object describes the document in place.
    const std::string sessionPath =
        folder.write("session.json", sessionWith(R"("documents": ["ch1.indd"], "books": ["books/b.indb"])"));

    const SessionModel session = readSessionFile(sessionPath);
    ASSERT_EQ(session.documents.size(), 1u);
    EXPECT_EQ(session.documents[0].path, folder.file("ch1.indd"));
    EXPECT_EQ(session.documents[0].stories[0].lines[0], u"a\u00ADb");
    EXPECT_EQ(session.books[0].path, folder.file("books/b.indb"));
    EXPECT_EQ(session.books[0].contents, std::vector<std::string>{folder.file("ch1.indd")});
}

// Where JSON readers commonly differ: repeated keys, -0, escaped surrogates, unsigned overflow.
TEST(SessionReader, ReadsTheCornersOfJsonAlike) {
    // Of two equal keys the last one wins, -0 is accepted as index 0, and an escaped surrogate
    // pair becomes one character of two UTF-16 units.
    const SessionModel repeated = readSessionText(
        sessionWith(R"("version": "CS2", "version": "CS4", "documents": [{"name": "a", "pages": ["1"],
                       "stories": [{"lines": ["x", "\ud83d\ude00"], "frames": [{"page": -0, "lines": 2}]}]}])"),
        "/base", "s.json");
    EXPECT_EQ(repeated.version, "CS4");
    EXPECT_EQ(repeated.documents[0].stories[0].frames[0].placement.index, 0);
    EXPECT_EQ(repeated.documents[0].stories[0].lines[1], u"\U0001F600");
    EXPECT_EQ(readSessionText("\xEF\xBB\xBF" + sessionWith(R"("version": "CS3")"), "/base", "s.json").version,
              "CS3")
        << "a byte-order mark is skipped";

    struct Case {
        const char* what;
        std::string json;
        std::string message;
    };
    // The large activeDocument is 2^64 - 1, which turns into -1 as a signed 64-bit number and is
    // then refused by the range check. A lone surrogate and ill-formed UTF-8 already fail in the
    // parser.
    const Case cases[] = {
        {"lone surrogate", inlineDocument(R"("stories": [{"lines": ["a\udc00"]}])"),
         "s.json: not valid JSON: parse error at line 1, column"},
        {"unsigned beyond int64", sessionWith(R"("documents": [{"path": "a.indd"}], "activeDocument": 18446744073709551615)"),
         "s.json: activeDocument: number -1 is out of range (0 to 0)"},
        {"format a number", R"({"format": 1.5})", "s.json: unsupported format 1.5; expected \"cesurix-session/1\""},
        {"ill-formed UTF-8", sessionWith("\"version\": \"CS\xff\""), "s.json: not valid JSON: parse error at line 1, column"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            readSessionText(c.json, "/base", "s.json");
            ADD_FAILURE() << "no error";
        } catch (const SessionError& error) {
            // Only a part is compared, because the expected parser messages stop before the column
            // number.
            EXPECT_THAT(error.what(), HasSubstr(c.message));
        }
    }
}

// A message starts with the file, followed by the path to the faulty field. Indices in that path
// count from 0, as page and spread numbers do, while an anchor counts stories and lines from 1:
// "stories[1]" is the story that an anchor calls 2.
TEST(SessionReader, RejectsAMalformedFileNamingTheFileAndTheFault) {
    struct Case {
        const char* what;
        std::string json;
        std::string message;
    };
    // The unfinished text in the first row is 11 characters long, so the parser fails at column
    // 12. In the circle row, story 1 hangs from a line of story 2 and story 2 from a line of story
    // 1, so neither has a place on a page. "a.indd" and "./a.indd" count as one document because
    // paths are normalised before they are compared. The last row names the missing file itself
    // instead of s.json.
    const Case cases[] = {
        {"not JSON", "{\"format\": ", "s.json: not valid JSON: parse error at line 1, column 12"},
        {"not an object", "[]", "s.json: expected an object"},
        {"no format", "{}", "s.json: no \"format\" field; expected \"cesurix-session/1\""},
        {"other format", R"({"format": "cesurix-session/2"})",
         "s.json: unsupported format \"cesurix-session/2\"; expected \"cesurix-session/1\""},
        {"version", sessionWith(R"("version": "CS9")"),
         "s.json: version: unknown version \"CS9\" (CS2 to CS5)"},
        {"document kind", sessionWith(R"("documents": [3])"),
         "s.json: documents[0]: expected a path or a document object"},
        {"line not text", inlineDocument(R"("stories": [{"lines": ["a", 2]}])"),
         "s.json: documents[0].stories[0].lines[1]: expected a string"},
        {"lines not a list", inlineDocument(R"("stories": [{"lines": "a"}])"),
         "s.json: documents[0].stories[0].lines: expected an array"},
        {"page out of range",
         inlineDocument(
             R"("pages": ["1"], "stories": [{"lines": ["a"], "frames": [{"page": 1, "lines": 1}]}])"),
         "s.json: documents[0].stories[0].frames[0].page: number 1 is out of range (0 to 0)"},
        {"two placements",
         inlineDocument(
             R"("pages": ["1"], "stories": [{"lines": ["a"], "frames": [{"page": 0, "spread": 0, "lines": 1}]}])"),
         "s.json: documents[0].stories[0].frames[0]: needs exactly one of \"page\", \"spread\" and "
         "\"anchor\""},
        {"frames hold too much",
         inlineDocument(
             R"("pages": ["1"], "stories": [{"lines": ["a"], "frames": [{"page": 0, "lines": 2}]}])"),
         "s.json: documents[0].stories[0].frames: the frames hold 2 lines, the story has only 1"},
        {"page in two spreads", inlineDocument(R"("pages": ["1", "2"], "spreads": [[0, 1], [1]])"),
         "s.json: documents[0].spreads[1][0]: page 1 is already in spread 0"},
        {"page in no spread", inlineDocument(R"("pages": ["1", "2"], "spreads": [[0]])"),
         "s.json: documents[0].spreads: page 1 is in no spread"},
        {"anchor past the story",
         inlineDocument(
             R"("stories": [{"lines": ["a"]}, {"lines": ["b"], "frames": [{"anchor": {"story": 1, "line": 2}, "lines": 1}]}])"),
         "s.json: documents[0].stories[1].frames[0].anchor: story 1 has no line 2"},
        {"anchor circle",
         inlineDocument(
             R"("stories": [{"lines": ["a"], "frames": [{"anchor": {"story": 2, "line": 1}, "lines": 1}]},
                                       {"lines": ["b"], "frames": [{"anchor": {"story": 1, "line": 1}, "lines": 1}]}])"),
         "s.json: documents[0].stories[0].frames[0]: the frame's anchor leads round in a circle"},
        {"unsaved without name", sessionWith(R"("documents": [{"pages": []}])"),
         "s.json: documents[0]: an unsaved document needs a \"name\""},
        {"same document twice", sessionWith(R"("documents": [{"path": "a.indd"}, {"path": "./a.indd"}])"),
         "s.json: documents[1]: the document " + full("/base/a.indd") + " is open twice"},
        {"active out of range", sessionWith(R"("documents": [{"path": "a.indd"}], "activeDocument": 1)"),
         "s.json: activeDocument: number 1 is out of range (0 to 0)"},
        {"book without path", sessionWith(R"("books": [{"contents": []}])"),
         "s.json: books[0]: no \"path\" field"},
        {"missing document file", sessionWith(R"("documents": ["missing.indd"])"),
         full("/base/missing.indd") + ": cannot read the file (No such file or directory)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            readSessionText(c.json, "/base", "s.json");
            ADD_FAILURE() << "no error";
        } catch (const SessionError& error) {
            EXPECT_THAT(error.what(), HasSubstr(c.message));
        }
    }
}

TEST(SessionReader, ANamedFileWithAFaultIsNamedInTheMessage) {
    TempFolder folder;
    // Well-formed JSON with the format of a document, so that only the check of the format can
    // refuse it as a book.
    const std::string book = folder.write("b.indb", R"({"format": "cesurix-document/1"})");
    const std::string document = folder.write("d.indd", R"({"format": "cesurix-document/1", "pages": "1"})");
    struct Case {
        std::string session;
        std::string message;
    };
    const Case cases[] = {
        {sessionWith(R"("books": ["b.indb"])"),
         book + ": unsupported format \"cesurix-document/1\"; expected \"cesurix-book/1\""},
        {sessionWith(R"("documents": ["d.indd"])"), document + ": pages: expected an array"},
        {sessionWith(R"("documents": ["."])"), folder.path() + ": is a folder, not a file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        try {
            readSessionText(c.session, folder.path(), "s.json");
            ADD_FAILURE() << "no error";
        } catch (const SessionError& error) {
            // Compared in full: the message must name the inner file and carry no trace of s.json,
            // which led to it.
            EXPECT_STREQ(error.what(), c.message.c_str());
        }
    }
}

TEST(SessionReader, DeepNestingAndHugeValuesGiveShortMessages) {
    TempFolder folder;
    // 80000 levels lie far above the limit of 1024. The brackets are balanced, so depth is the
    // only fault in this value.
    const std::string deep = std::string(80000, '[') + std::string(80000, ']');
    // 5 << 20 is 5242880 characters. Quoting them all would make the message as long as the input.
    const std::string huge = "\"" + std::string(5 << 20, 'x') + "\"";
    const std::string nestedTooDeeply = ": nested too deeply (more than 1024 arrays and objects)";
    // The opening quote and 79 characters make 80, followed by the three UTF-8 bytes of an
    // ellipsis. The closing quote is missing because the value was cut.
    const std::string hugeQuoted = "\"" + std::string(79, 'x') + "\xE2\x80\xA6";
    struct Case {
        const char* what;
        std::function<void()> read;
        std::string message;
    };
    // The deep value stands in the format field of each kind of file and in a story's lines. The
    // nesting error must come before the complaint about a wrong format or type. The lambdas
    // capture the strings above by reference and run while these still exist.
    const Case cases[] = {
        {"deep format of a document",
         [&] { readDocumentText(R"({"format": )" + deep + "}", "/d/a.indd"); },
         full("/d/a.indd") + nestedTooDeeply},
        {"deep format of a session", [&] { readSessionText(R"({"format": )" + deep + "}", "/d", "s.json"); },
         "s.json" + nestedTooDeeply},
        {"deep format of a book",
         [&] { readBookFile(folder.write("deep.indb", R"({"format": )" + deep + "}")); },
         folder.file("deep.indb") + nestedTooDeeply},
        {"deep lines", [&] { readSessionText(inlineDocument(R"("stories": [{"lines": )" + deep + "}]"), "/d", "s.json"); },
         "s.json" + nestedTooDeeply},
        {"huge format of a document",
         [&] { readDocumentText(R"({"format": )" + huge + "}", "/d/a.indd"); },
         full("/d/a.indd") + ": unsupported format " + hugeQuoted + "; expected \"cesurix-document/1\""},
        {"huge format of an inline document",
         [&] { readSessionText(sessionWith(R"("documents": [{"name": "d.indd", "format": )" + huge + "}]"), "/d", "s.json"); },
         "s.json: documents[0].format: unsupported format " + hugeQuoted + "; expected \"cesurix-document/1\""},
        {"huge version", [&] { readSessionText(sessionWith(R"("version": )" + huge), "/d", "s.json"); },
         "s.json: version: unknown version " + hugeQuoted + " (CS2 to CS5)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            c.read();
            ADD_FAILURE() << "no error";
        } catch (const SessionError& error) {
            // Exact equality also proves that the message is short.
            EXPECT_EQ(std::string(error.what()), c.message);
        }
    }
    // An unfinished huge string: the parser's message quotes only the start of it.
    try {
        // The string is never closed, so the parser reaches the end of the input with 5 MiB of an
        // unfinished token in hand.
        readDocumentText(R"({"format": "cesurix-document/1", "pages": [")" + std::string(5 << 20, 'x'), "/d/a.indd");
        ADD_FAILURE() << "no error";
    } catch (const SessionError& error) {
        EXPECT_THAT(error.what(), HasSubstr(full("/d/a.indd") + ": not valid JSON: "));
        // The parser's wording is not pinned down, only its length.
        EXPECT_LT(std::strlen(error.what()), 400u);
    }
}

TEST(SessionReader, RefusesWhatIsNotARegularFileBeforeReadingIt) {
    TempFolder folder;
    const std::string big = folder.write("big.indd", "");
    // 300 << 20 is 314572800 bytes, above the limit of 268435456, which is 256 << 20. Refusing it
    // by its size avoids reading any of it.
    std::filesystem::resize_file(big, std::uintmax_t{300} << 20); // sparse: no disk is used
    struct Case {
        const char* what;
        std::function<void()> read;
        std::string message;
    };
    // A vector rather than an array, so that the rows for pipes and devices can be added where the
    // platform has them.
    std::vector<Case> cases = {
        {"huge file", [&] { readDocumentFile(big); },
         big + ": the file is too large (314572800 bytes; at most 268435456 are read)"},
    };
#ifndef _WIN32
    // Windows keeps pipes and devices out of the file system.
    const std::string pipe = folder.file("pipe.indd");
    // Opening a pipe for reading normally waits until something opens it for writing, and nothing
    // does here. A reader that opened it first would hang the test instead of failing it. The
    // later rows need the pipe, so the test stops if it can't be made.
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    // The same refusal is expected whether a path is passed directly or named inside a session.
    // /dev/zero delivers bytes without end, so reading it to the end would never finish.
    cases.insert(cases.end(), {
        {"pipe as a document", [&] { readDocumentFile(pipe); }, pipe + ": not a regular file"},
        {"pipe as a book", [&] { readBookFile(pipe); }, pipe + ": not a regular file"},
        {"pipe as a session", [&] { readSessionFile(pipe); }, pipe + ": not a regular file"},
        {"pipe named by a session",
         [&] { readSessionText(sessionWith(R"("documents": ["pipe.indd"])"), folder.path(), "s.json"); },
         pipe + ": not a regular file"},
        {"device as a document", [&] { readDocumentFile("/dev/zero"); }, "/dev/zero: not a regular file"},
        {"device as a session", [&] { readSessionFile("/dev/zero"); }, "/dev/zero: not a regular file"},
    });
#endif
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            c.read();
            ADD_FAILURE() << "no error";
        } catch (const SessionError& error) {
            EXPECT_EQ(std::string(error.what()), c.message);
        }
    }
}
