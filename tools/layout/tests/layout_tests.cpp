/*
 * Runs the layout tool from the smallest part up: single paragraphs broken into lines, generated
 * documents, a generated book, the committed demo samples, and the markup source with its error
 * messages. Documents from the generator, the book and the samples are parsed from their JSON text
 * and passed to one shared structural check, expectSaneDocument, so the tests judge what a reader
 * of the files sees. The book and demo tests write into fixed folders under the system's temporary
 * directory, clearing them before use and removing them at the end.
 */
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "tools/layout/demo.h"
#include "tools/layout/document_builder.h"
#include "tools/layout/generator.h"
#include "tools/layout/hyphenator.h"
#include "tools/layout/json_writer.h"
#include "tools/layout/line_breaker.h"

namespace {

using layout::Hyphenator;

const std::filesystem::path kDemoFolder = std::filesystem::path(CESURIX_SOURCE_DIR) / "samples" / "demo";

// Binary mode keeps every byte, so a comparison of two files is exact even for line ends. A file
// that cannot be opened gives an empty string, not an exception; the JSON parser or the comparison
// then reports the trouble.
std::string readFile(const std::filesystem::path& file) {
    std::ifstream stream(file, std::ios::binary);
    std::ostringstream text;
    text << stream.rdbuf();
    return text.str();
}

// Each call starts with an empty vector, so the result holds the lines of this paragraph alone.
// With the default end the last line carries a "\r".
std::vector<std::string> layOut(std::string_view paragraph, int width, Hyphenator& hyphenator,
                                layout::ParagraphEnd end = layout::ParagraphEnd::Return) {
    std::vector<std::string> lines;
    layout::breakParagraph(paragraph, width, hyphenator, lines, end);
    return lines;
}

// GoogleTest constructs the fixture anew for every test, so no state of the hyphenator passes from
// one test to the next.
class LineBreakTest : public ::testing::Test {
protected:
    Hyphenator m_english{layout::kEnglishPatterns};
};

TEST_F(LineBreakTest, LongWordBreaksWithoutHyphenCharacter) {
    // "characteristic" cannot fit after "the" in 12 columns: it is broken, not pushed down.
    const auto lines = layOut("the characteristic sound", 12, m_english);
    // An ASSERT, because lines[1] is read below and must exist.
    ASSERT_GE(lines.size(), 2u);
    const std::string& first = lines[0];
    ASSERT_TRUE(first.starts_with("the "));
    // Drops "the ", which leaves the part of the long word that stayed on the first line. Its
    // length is also the offset where the second line must go on: after "charac" (6 letters) that
    // line has to start with "teristic".
    const std::string firstPart = first.substr(4);
    EXPECT_FALSE(firstPart.empty());
    EXPECT_NE(first.back(), '-');
    EXPECT_NE(first.back(), ' ');
    EXPECT_TRUE(lines[1].starts_with(std::string("characteristic").substr(firstPart.size())));
    // Joining both parts shows that no letter was lost or doubled at the break. If the second line
    // has no space, find gives npos and substr takes the whole line.
    EXPECT_EQ(firstPart + lines[1].substr(0, lines[1].find(' ')), "characteristic");
    // Room for the hyphen InDesign shows: the first part plus one column fits the width.
    EXPECT_LE(first.size() + 1, 12u);
    EXPECT_EQ(lines.back().back(), '\r');
}

// In the paragraphs "~" becomes a discretionary hyphen, the bytes C2 AD, and stays in the text
// whether or not the line breaks there. "^" is a placed break: it ends the line and leaves no
// character behind.
TEST_F(LineBreakTest, LineEnds) {
    struct Case {
        const char* name;
        const char* paragraph;
        int width;
        layout::ParagraphEnd end;
        std::vector<std::string> expected;
    };
    // Widths are chosen at the edges. "the Austro-" is exactly 11 columns, so an explicit hyphen
    // needs no extra room. "the harbours " takes 13 of 15 columns and "dist" does not fit behind
    // it, so the word moves down and is still broken at its mark. The expected "ham\xC2\xAD" and
    // "burger" are separate literals because "b" is a hexadecimal digit and would be read as part
    // of the escape.
    const Case cases[] = {
        {"lines between words keep the space", "one two three", 8, layout::ParagraphEnd::Return,
         {"one two ", "three\r"}},
        {"cells and footnotes end without a return", "one two", 20, layout::ParagraphEnd::None, {"one two"}},
        {"a discretionary hyphen is the only break point", "on the ham~burger", 13,
         layout::ParagraphEnd::Return, {"on the ham\xC2\xAD", "burger\r"}},
        {"an unbroken discretionary hyphen stays in the text", "ham~burger", 20, layout::ParagraphEnd::Return,
         {"ham\xC2\xAD" "burger\r"}},
        {"an explicit hyphen is kept at the line end", "the Austro-Hungarian", 11,
         layout::ParagraphEnd::Return, {"the Austro-", "Hungarian\r"}},
        {"a word without break points overruns", "xxxxxxxxxxxx", 5, layout::ParagraphEnd::Return,
         {"xxxxxxxxxxxx\r"}},
        {"footnote markers and anchors are characters of their word", "bread\x04 rises", 8,
         layout::ParagraphEnd::Return, {"bread\x04 ", "rises\r"}},
        {"a placed break ends the line where the patterns allow none", "the crow^ded harbour", 20,
         layout::ParagraphEnd::Return, {"the crow", "ded harbour\r"}},
        {"a placed break that does not fit ends the line before its word", "the harbours dist^ant", 15,
         layout::ParagraphEnd::Return, {"the harbours ", "dist", "ant\r"}},
        {"a placed break in a paragraph's last word", "the dist^ant", 20, layout::ParagraphEnd::None,
         {"the dist", "ant"}},
    };
    for (const auto& c : cases) {
        // All cases fail on the same source line; the trace tells which one it was.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(layOut(c.paragraph, c.width, m_english, c.end), c.expected);
    }
}

TEST_F(LineBreakTest, DutchPatternsInLatin1) {
    Hyphenator dutch(layout::kDutchPatterns);
    // The reference is last used before the next call to breaks, so the test does not depend on
    // how long a result stays valid.
    const auto& breaks = dutch.breaks("zuurdesembrood");
    ASSERT_FALSE(breaks.empty());
    // A letter outside Latin-1 leaves a Latin-1 pattern file nothing to match.
    EXPECT_TRUE(dutch.breaks("zuurdes\xC4\x99mbrood").empty());
    EXPECT_THROW(Hyphenator("/nonexistent/hyph.dic"), std::runtime_error);
}

// The fields the stand-in host relies on, checked on a parsed document.
void expectSaneDocument(const nlohmann::json& document, const std::string& name) {
    SCOPED_TRACE(name);
    // A failed ASSERT in this helper returns from the helper only; the calling test goes on with
    // its next statement.
    ASSERT_EQ(document.at("format"), "cesurix-document/1");
    const size_t pages = document.at("pages").size();
    ASSERT_GT(pages, 0u);
    // Counts how often each zero-based page index occurs in the spreads. The ASSERT in the loop
    // keeps a wrong index from writing outside the vector.
    std::vector<int> seen(pages, 0);
    for (const auto& spread : document.at("spreads")) {
        for (const auto& page : spread) {
            ASSERT_LT(page.get<size_t>(), pages);
            ++seen[page.get<size_t>()];
        }
    }
    // Counting the ones catches missing and repeated pages alike: with 3 pages, the spreads [0]
    // and [1, 1] give the counts 1, 2, 0, so only one page passes.
    EXPECT_EQ(std::count(seen.begin(), seen.end(), 1), static_cast<long>(pages)) << "each page in one spread";
    const auto& stories = document.at("stories");
    for (size_t s = 0; s < stories.size(); ++s) {
        SCOPED_TRACE("story " + std::to_string(s + 1));
        const auto& story = stories[s];
        const size_t lines = story.at("lines").size();
        size_t framed = 0;
        size_t markers = 0;
        for (const auto& line : story.at("lines")) {
            const auto text = line.get<std::string>();
            // Counting bytes is exact here, since in UTF-8 the byte 04 never occurs inside a
            // longer character.
            markers += static_cast<size_t>(std::count(text.begin(), text.end(), '\x04'));
        }
        for (const auto& frame : story.at("frames")) {
            framed += frame.at("lines").get<size_t>();
            // A frame stands on a page, on a spread, or, with neither key, at an anchor in a
            // story. Page and spread are zero-based, while the anchor's story and line count from
            // 1, hence the "- 1" when they are used as indexes below.
            if (frame.contains("page")) {
                EXPECT_LT(frame.at("page").get<size_t>(), pages);
            } else if (frame.contains("spread")) {
                EXPECT_LT(frame.at("spread").get<size_t>(), document.at("spreads").size());
            } else {
                const auto& anchor = frame.at("anchor");
                const size_t anchorStory = anchor.at("story").get<size_t>();
                // The lower bound matters as much as the upper one: a 0 would wrap around to a
                // huge unsigned index after the subtraction.
                ASSERT_GE(anchorStory, 1u);
                ASSERT_LE(anchorStory, stories.size());
                const auto& hostLines = stories[anchorStory - 1].at("lines");
                ASSERT_GE(anchor.at("line").get<size_t>(), 1u);
                ASSERT_LE(anchor.at("line").get<size_t>(), hostLines.size());
                EXPECT_NE(hostLines[anchor.at("line").get<size_t>() - 1].get<std::string>().find("\xEF\xBF\xBC"),
                          std::string::npos)
                    << "the anchoring line holds U+FFFC";
            }
        }
        // Fewer framed lines than lines is allowed: the rest is overset text.
        EXPECT_LE(framed, lines);
        // A story without the key counts as having no footnotes, so a stray marker in its lines
        // still fails the comparison.
        const size_t footnotes = story.contains("footnotes") ? story.at("footnotes").size() : 0;
        EXPECT_EQ(markers, footnotes) << "one reference marker per footnote";
        if (story.contains("footnotes")) {
            for (const auto& footnote : story.at("footnotes")) {
                // The footnote's own text starts with the marker too. It is kept apart from the
                // story's lines, so it does not add to the count above.
                EXPECT_TRUE(footnote.at("lines").at(0).get<std::string>().starts_with("\x04"));
            }
        }
    }
}

// Equal arguments must give byte-identical JSON, and changing just the last one from 3 to 4 must
// give a different document. The total is asked for as 1000 lines, which is no multiple of the 300
// in the options, so the sum also shows that a remainder is neither dropped nor rounded up.
TEST(GeneratedDocument, IsSaneAndDeterministic) {
    Hyphenator english(layout::kEnglishPatterns);
    layout::GenerateOptions options;
    options.storyLines = 300;
    const auto first = layout::generateDocument(1000, english, options, 3);
    const auto again = layout::generateDocument(1000, english, options, 3);
    const std::string json = layout::documentJson(first);
    EXPECT_EQ(json, layout::documentJson(again));
    size_t lines = 0;
    for (const auto& story : first.stories) {
        lines += story.lines.size();
    }
    EXPECT_EQ(lines, 1000u);
    expectSaneDocument(nlohmann::json::parse(json), "generated");
    EXPECT_NE(json, layout::documentJson(layout::generateDocument(1000, english, options, 4)));
}

TEST(GeneratedBook, WritesSessionBookAndDocuments) {
    const auto folder = std::filesystem::temp_directory_path() / "cesurix_layout_book";
    // Clears what a run that ended early may have left, since the removal at the end is then not
    // reached. A folder that does not exist is no error.
    std::filesystem::remove_all(folder);
    layout::writeGeneratedBook(folder, 3, 500);
    const auto session = nlohmann::json::parse(readFile(folder / "session.json"));
    EXPECT_EQ(session.at("format"), "cesurix-session/1");
    EXPECT_EQ(session.at("documents"), nlohmann::json({"doc01.indd", "doc03.indd"}));
    const auto book = nlohmann::json::parse(readFile(folder / "book.indb"));
    EXPECT_EQ(book.at("format"), "cesurix-book/1");
    size_t lines = 0;
    // The lines are summed over the book's contents, not over the session's documents, which are
    // only doc01 and doc03 here. The 500 lines asked for must be spread over the book without
    // loss.
    for (const auto& name : book.at("contents")) {
        const auto document = nlohmann::json::parse(readFile(folder / name.get<std::string>()));
        expectSaneDocument(document, name.get<std::string>());
        for (const auto& story : document.at("stories")) {
            lines += story.at("lines").size();
        }
    }
    EXPECT_EQ(lines, 500u);
    std::filesystem::remove_all(folder);
}

// Writes the demo afresh and compares it byte for byte with the committed samples, so a change in
// the tool's output has to be committed together with new samples.
TEST(DemoSamples, CommittedFilesAreWhatTheToolWrites) {
    const auto folder = std::filesystem::temp_directory_path() / "cesurix_layout_demo";
    std::filesystem::remove_all(folder);
    layout::writeDemo(CESURIX_LAYOUT_TEXTS, folder);
    size_t files = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file()) {
            const auto relative = std::filesystem::relative(entry.path(), folder);
            SCOPED_TRACE(relative.string());
            // A committed file that is missing reads as empty text and so differs from any written
            // file with content.
            EXPECT_EQ(readFile(entry.path()), readFile(kDemoFolder / relative)) << "regenerate samples/demo";
            ++files;
        }
    }
    // Without this count a tool that wrote nothing would pass, because the loop would have nothing
    // to compare.
    EXPECT_EQ(files, 8u);
    std::filesystem::remove_all(folder);
}

// The flags and counts are gathered over all documents of the book, so it does not matter which
// document shows a feature.
TEST(DemoSamples, HoldWhatTestersAreToldToExpect) {
    const auto session = nlohmann::json::parse(readFile(kDemoFolder / "session.json"));
    EXPECT_EQ(session.at("version"), "CS4");
    EXPECT_EQ(session.at("documents").size(), 2u);
    bool softBreak = false;
    bool inlineFrame = false;
    bool pasteboardFrame = false;
    bool romanPages = false;
    size_t tables = 0;
    size_t footnotes = 0;
    const auto book = nlohmann::json::parse(readFile(kDemoFolder / "book.indb"));
    for (const auto& name : book.at("contents")) {
        const auto document = nlohmann::json::parse(readFile(kDemoFolder / name.get<std::string>()));
        expectSaneDocument(document, name.get<std::string>());
        romanPages = romanPages || document.at("pages").at(0) == "i";
        for (const auto& story : document.at("stories")) {
            for (const auto& line : story.at("lines")) {
                // Only a line that ends in the discretionary hyphen counts, that is, one really
                // broken there; such a hyphen inside a line proves nothing.
                softBreak = softBreak || line.get<std::string>().ends_with("\xC2\xAD");
            }
            for (const auto& frame : story.at("frames")) {
                inlineFrame = inlineFrame || frame.contains("anchor");
                pasteboardFrame = pasteboardFrame || frame.contains("spread");
            }
            tables += story.contains("tables") ? story.at("tables").size() : 0;
            footnotes += story.contains("footnotes") ? story.at("footnotes").size() : 0;
        }
    }
    EXPECT_TRUE(softBreak);
    EXPECT_TRUE(inlineFrame);
    EXPECT_TRUE(pasteboardFrame);
    EXPECT_TRUE(romanPages);
    EXPECT_GE(tables, 3u);
    EXPECT_GE(footnotes, 3u);
}

TEST(DocumentSource, FaultsNameTheLine) {
    Hyphenator english(layout::kEnglishPatterns);
    struct Case {
        const char* source;
        const char* message;
    };
    const Case cases[] = {
        {"@document\n@story width=x\n", "line 2: width must be a whole number, found \"x\""},
        {"@document\n@story\nsome {fn unclosed\n", "line 3: a \"{\" without \"}\""},
        {"@document\n@story\nsee {box} here\n", "a {box} anchor without its @inline story"},
        {"words before anything\n", "line 1: text before @document and @story"},
        {"@document\n@figure\n", "line 2: unknown header @figure"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        try {
            layout::buildDocument(c.source, english);
            // Reached only when nothing was thrown. An exception of another type is not caught
            // here, and GoogleTest reports it as a failure of the test.
            ADD_FAILURE() << "no error";
        } catch (const layout::SourceError& error) {
            EXPECT_STREQ(error.what(), c.message);
        }
    }
}

// The source gives four stories in this order: front matter, body, inline box and pasteboard,
// found at the indexes 0 to 3 below.
TEST(DocumentSource, PagesFramesAndAnchors) {
    Hyphenator english(layout::kEnglishPatterns);
    const auto document = layout::buildDocument("@document front-pages=2\n"
                                                "@story width=20 frame-lines=2 start=front\n"
                                                "Preface words that run over several lines.\n"
                                                "@story width=20 frame-lines=3 start=body overset=1\n"
                                                "Body text with a box {box} and a note{fn The note.} here and more.\n"
                                                "@inline width=10\nBoxed.\n"
                                                "@pasteboard spread=1\nSlug.\n",
                                                english);
    // Two front pages take the indexes 0 and 1 as i and ii, so page 1 is found at index 2.
    EXPECT_EQ(document.pages.front(), "i");
    EXPECT_EQ(document.pages.at(2), "1");
    ASSERT_EQ(document.stories.size(), 4u);
    const auto& body = document.stories[1];
    EXPECT_EQ(body.frames.front().index, 2) << "the body starts on page 1 after i and ii";
    int framed = 0;
    for (const auto& frame : body.frames) {
        framed += frame.lines;
    }
    EXPECT_EQ(framed + 1, static_cast<int>(body.lines.size())) << "one overset line";
    ASSERT_EQ(body.footnotes.size(), 1u);
    // The note gets its marker and a space in front, and no return at its end.
    EXPECT_EQ(body.footnotes[0].lines, std::vector<std::string>{"\x04 The note."});
    const auto& boxed = document.stories[2].frames.at(0);
    EXPECT_EQ(boxed.place, layout::Frame::Place::Anchor);
    // Story numbers of anchors count from 1, so 2 is the body at stories[1]; anchorLine is
    // one-based in the same way.
    EXPECT_EQ(boxed.anchorStory, 2);
    EXPECT_NE(body.lines.at(static_cast<size_t>(boxed.anchorLine - 1)).find("\xEF\xBF\xBC"), std::string::npos);
    EXPECT_EQ(document.stories[3].frames.at(0).place, layout::Frame::Place::Spread);
}

} // namespace
