#pragma once

#include <optional>
#include <string>
#include <vector>

// What the layout tool writes: the stand-in InDesign's documents, books and sessions.
// Texts are UTF-8; page, spread and anchor numbers are as the file format counts them.

namespace layout {

struct Frame {
    enum class Place { Page, Spread, Anchor };
    Place place = Place::Page;
    int index = 0;       // page or spread index, from 0
    int anchorStory = 0; // from 1, for Place::Anchor
    int anchorLine = 0;  // from 1, for Place::Anchor
    int lines = 0;
};

struct Cell {
    std::vector<std::string> lines;
};

struct Table {
    std::vector<Cell> cells;
};

struct Footnote {
    std::vector<std::string> lines;
};

struct Story {
    std::vector<std::string> lines;
    std::vector<Frame> frames;
    std::vector<Table> tables;
    std::vector<Footnote> footnotes;
};

struct Document {
    std::string language; ///< InDesign's name of the language of every story; none when empty
    std::vector<std::string> pages;
    std::vector<std::vector<int>> spreads;
    std::vector<Story> stories;
};

struct Book {
    std::vector<std::string> contents;
};

struct Session {
    std::string version = "CS4";
    std::vector<std::string> windowTitles;
    std::vector<std::string> documents;
    std::optional<int> activeDocument;
    std::vector<std::string> books;
};

} // namespace layout
