#pragma once

#include <stdexcept>
#include <string>
#include <vector>

// What the stand-in InDesign holds, as read from its session, book and document files.
// Indexes here count from 0; the automation objects count from 1 as InDesign does.

/// A session, book or document file that cannot be read; the message names the file and fault.
class SessionError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// Where a text frame lies.
struct FramePlacement {
    enum class Kind { Page, Spread, Anchor };
    Kind kind = Kind::Page;
    int index = 0;       ///< page or spread index
    int anchorStory = 0; ///< Anchor: the story holding the anchoring character
    int anchorLine = 0;  ///< Anchor: the line of that story
};

struct FrameModel {
    FramePlacement placement;
    int lineCount = 0; ///< lines of the story it holds, following the previous frame's
};

/// The lines of a table cell or a footnote.
struct TextFlowModel {
    std::vector<std::u16string> lines;
};

struct TableModel {
    int line = -1; ///< the story line the table sits in; -1 unknown
    std::vector<TextFlowModel> cells;
};

struct StoryModel {
    std::vector<std::u16string> lines;
    std::vector<FrameModel> frames;
    std::vector<TableModel> tables;
    std::vector<TextFlowModel> footnotes;
};

struct DocumentModel {
    std::string path; ///< absolute; empty for a document never saved
    std::string name;
    std::vector<std::string> pages;
    std::vector<std::vector<int>> spreads; ///< page indexes per spread; every page in one spread
    std::vector<StoryModel> stories;
};

struct BookModel {
    std::string path;
    std::string name;
    std::vector<std::string> contents; ///< absolute paths of its documents
};

struct SessionModel {
    std::string version = "CS5";
    std::vector<std::string> windowTitles;
    std::vector<DocumentModel> documents;
    int activeDocument = -1; ///< -1: none
    std::vector<BookModel> books;
};
