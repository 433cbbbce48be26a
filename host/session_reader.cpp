#include "host/session_reader.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>

#include <nlohmann/json.hpp>

#include "host/host_text.h"

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

constexpr std::string_view kSessionFormat = "cesurix-session/1";
constexpr std::string_view kDocumentFormat = "cesurix-document/1";
constexpr std::string_view kBookFormat = "cesurix-book/1";

// Where in which file a value sits, for messages: "book.indb: contents[2]".
struct Where {
    const std::string& file;
    std::string field;

    Where at(std::string_view name) const {
        return {file, field.empty() ? std::string(name) : field + "." + std::string(name)};
    }
    Where at(size_t index) const { return {file, field + "[" + std::to_string(index) + "]"}; }
    [[noreturn]] void fail(const std::string& fault) const {
        throw SessionError(field.empty() ? file + ": " + fault : file + ": " + field + ": " + fault);
    }
};

std::string readWholeFile(const std::string& path) {
    std::error_code error;
    if (fs::is_directory(path, error))
        throw SessionError(path + ": is a folder, not a file");
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw SessionError(path + ": cannot read the file (" + std::strerror(errno) + ")");
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad())
        throw SessionError(path + ": cannot read the file");
    return std::move(text).str();
}

std::string absolutePath(const fs::path& path) {
    std::error_code error;
    fs::path full = fs::absolute(path, error);
    if (error)
        full = path;
    full = full.lexically_normal();
    // "folder/." normalises to "folder/"; name the folder itself.
    if (!full.has_filename() && full.has_parent_path() && full != full.root_path())
        full = full.parent_path();
    return full.string();
}

std::string resolve(const std::string& path, const std::string& baseFolder) {
    return absolutePath(fs::path(baseFolder) / fs::path(path));
}

std::string folderOf(const std::string& path) {
    return fs::path(path).parent_path().string();
}

std::string fileNameOf(const std::string& path) {
    return fs::path(path).filename().string();
}

Json parse(std::string_view text, const std::string& file) {
    try {
        return Json::parse(text.begin(), text.end());
    } catch (const Json::exception& error) {
        std::string what = error.what();
        // Drop the library's "[json.exception.parse_error.101] " tag.
        if (const size_t tagEnd = what.find("] "); what.starts_with("[json.") && tagEnd != std::string::npos)
            what.erase(0, tagEnd + 2);
        throw SessionError(file + ": not valid JSON: " + what);
    }
}

void checkObject(const Json& value, const Where& where) {
    if (!value.is_object())
        where.fail("expected an object");
}

void checkFormat(const Json& root, std::string_view format, const Where& where) {
    checkObject(root, where);
    const auto it = root.find("format");
    if (it == root.end())
        where.fail("no \"format\" field; expected \"" + std::string(format) + "\"");
    if (!it->is_string() || it->get_ref<const std::string&>() != format)
        where.fail("unsupported format " + it->dump() + "; expected \"" + std::string(format) + "\"");
}

const Json* field(const Json& object, const char* name) {
    const auto it = object.find(name);
    return it == object.end() ? nullptr : &*it;
}

std::string stringValue(const Json& value, const Where& where) {
    if (!value.is_string())
        where.fail("expected a string");
    return value.get<std::string>();
}

int intValue(const Json& value, const Where& where, int minimum, int maximum) {
    if (!value.is_number_integer())
        where.fail("expected a whole number");
    const auto number = value.get<int64_t>();
    if (number < minimum || number > maximum)
        where.fail("number " + std::to_string(number) + " is out of range (" + std::to_string(minimum) +
                   " to " + std::to_string(maximum) + ")");
    return static_cast<int>(number);
}

const Json& arrayValue(const Json& value, const Where& where) {
    if (!value.is_array())
        where.fail("expected an array");
    return value;
}

std::vector<std::u16string> readLines(const Json& object, const Where& where) {
    std::vector<std::u16string> lines;
    const Json* value = field(object, "lines");
    if (!value)
        return lines;
    const Where linesWhere = where.at("lines");
    const Json& array = arrayValue(*value, linesWhere);
    lines.reserve(array.size());
    for (size_t i = 0; i < array.size(); ++i) {
        if (!array[i].is_string())
            linesWhere.at(i).fail("expected a string");
        lines.push_back(hostUtf16(array[i].get_ref<const std::string&>()));
    }
    return lines;
}

FrameModel readFrame(const Json& value, const Where& where, const DocumentModel& document,
                     size_t storyCount) {
    checkObject(value, where);
    FrameModel frame;
    const Json* lines = field(value, "lines");
    if (!lines)
        where.fail("no \"lines\" field");
    frame.lineCount = intValue(*lines, where.at("lines"), 0, INT32_MAX);

    const Json* page = field(value, "page");
    const Json* spread = field(value, "spread");
    const Json* anchor = field(value, "anchor");
    if ((page != nullptr) + (spread != nullptr) + (anchor != nullptr) != 1)
        where.fail("needs exactly one of \"page\", \"spread\" and \"anchor\"");
    if (page) {
        if (document.pages.empty())
            where.at("page").fail("the document has no pages");
        frame.placement.kind = FramePlacement::Kind::Page;
        frame.placement.index =
            intValue(*page, where.at("page"), 0, static_cast<int>(document.pages.size()) - 1);
    } else if (spread) {
        if (document.spreads.empty())
            where.at("spread").fail("the document has no spreads");
        frame.placement.kind = FramePlacement::Kind::Spread;
        frame.placement.index =
            intValue(*spread, where.at("spread"), 0, static_cast<int>(document.spreads.size()) - 1);
    } else {
        const Where anchorWhere = where.at("anchor");
        checkObject(*anchor, anchorWhere);
        const Json* story = field(*anchor, "story");
        const Json* line = field(*anchor, "line");
        if (!story || !line)
            anchorWhere.fail("needs \"story\" and \"line\"");
        frame.placement.kind = FramePlacement::Kind::Anchor;
        frame.placement.anchorStory =
            intValue(*story, anchorWhere.at("story"), 1, static_cast<int>(storyCount)) - 1;
        // The line is checked against its story once all stories are read.
        frame.placement.anchorLine = intValue(*line, anchorWhere.at("line"), 1, INT32_MAX) - 1;
    }
    return frame;
}

// The frame holding a story line, or -1 when the line is overset.
int frameOfLine(const StoryModel& story, int line) {
    int end = 0;
    for (size_t i = 0; i < story.frames.size(); ++i) {
        end += story.frames[i].lineCount;
        if (line < end)
            return static_cast<int>(i);
    }
    return -1;
}

// Anchors must point at real lines and must not lead round in a circle: resolving a page
// climbs from an anchored frame to the frame holding its anchor.
void checkAnchors(const DocumentModel& document, const Where& where) {
    for (size_t s = 0; s < document.stories.size(); ++s) {
        const StoryModel& story = document.stories[s];
        for (size_t f = 0; f < story.frames.size(); ++f) {
            const Where frameWhere = where.at("stories").at(s).at("frames").at(f);
            int storyIndex = static_cast<int>(s);
            int frameIndex = static_cast<int>(f);
            std::set<std::pair<int, int>> seen;
            while (frameIndex >= 0) {
                const FramePlacement& placement = document.stories[storyIndex].frames[frameIndex].placement;
                if (placement.kind != FramePlacement::Kind::Anchor)
                    break;
                if (!seen.insert({storyIndex, frameIndex}).second)
                    frameWhere.fail("the frame's anchor leads round in a circle");
                const StoryModel& target = document.stories[placement.anchorStory];
                if (placement.anchorLine >= static_cast<int>(target.lines.size()))
                    frameWhere.at("anchor").fail("story " + std::to_string(placement.anchorStory + 1) +
                                                 " has no line " + std::to_string(placement.anchorLine + 1));
                storyIndex = placement.anchorStory;
                frameIndex = frameOfLine(target, placement.anchorLine);
            }
        }
    }
}

StoryModel readStory(const Json& value, const Where& where, const DocumentModel& document,
                     size_t storyCount) {
    checkObject(value, where);
    StoryModel story;
    story.lines = readLines(value, where);

    if (const Json* frames = field(value, "frames")) {
        const Where framesWhere = where.at("frames");
        const Json& array = arrayValue(*frames, framesWhere);
        int64_t held = 0;
        for (size_t i = 0; i < array.size(); ++i) {
            story.frames.push_back(readFrame(array[i], framesWhere.at(i), document, storyCount));
            held += story.frames.back().lineCount;
        }
        if (held > static_cast<int64_t>(story.lines.size()))
            framesWhere.fail("the frames hold " + std::to_string(held) + " lines, the story has only " +
                             std::to_string(story.lines.size()));
    }
    if (const Json* tables = field(value, "tables")) {
        const Where tablesWhere = where.at("tables");
        const Json& array = arrayValue(*tables, tablesWhere);
        for (size_t t = 0; t < array.size(); ++t) {
            const Where tableWhere = tablesWhere.at(t);
            checkObject(array[t], tableWhere);
            TableModel table;
            if (const Json* line = field(array[t], "line"))
                table.line = intValue(*line, tableWhere.at("line"), 1,
                                      std::max(1, static_cast<int>(story.lines.size()))) -
                             1;
            if (const Json* cells = field(array[t], "cells")) {
                const Where cellsWhere = tableWhere.at("cells");
                const Json& cellArray = arrayValue(*cells, cellsWhere);
                for (size_t c = 0; c < cellArray.size(); ++c) {
                    checkObject(cellArray[c], cellsWhere.at(c));
                    table.cells.push_back({readLines(cellArray[c], cellsWhere.at(c))});
                }
            }
            story.tables.push_back(std::move(table));
        }
    }
    if (const Json* footnotes = field(value, "footnotes")) {
        const Where footnotesWhere = where.at("footnotes");
        const Json& array = arrayValue(*footnotes, footnotesWhere);
        for (size_t i = 0; i < array.size(); ++i) {
            checkObject(array[i], footnotesWhere.at(i));
            story.footnotes.push_back({readLines(array[i], footnotesWhere.at(i))});
        }
    }
    return story;
}

// The body of a document, file or inline; path and name are set by the caller.
void readDocumentBody(const Json& root, const Where& where, DocumentModel& document) {
    if (const Json* pages = field(root, "pages")) {
        const Where pagesWhere = where.at("pages");
        const Json& array = arrayValue(*pages, pagesWhere);
        for (size_t i = 0; i < array.size(); ++i)
            document.pages.push_back(stringValue(array[i], pagesWhere.at(i)));
    }
    const int pageCount = static_cast<int>(document.pages.size());
    if (const Json* spreads = field(root, "spreads")) {
        const Where spreadsWhere = where.at("spreads");
        const Json& array = arrayValue(*spreads, spreadsWhere);
        std::vector<int> spreadOfPage(document.pages.size(), -1);
        for (size_t s = 0; s < array.size(); ++s) {
            const Where spreadWhere = spreadsWhere.at(s);
            const Json& pageArray = arrayValue(array[s], spreadWhere);
            std::vector<int> spread;
            for (size_t i = 0; i < pageArray.size(); ++i) {
                if (pageCount == 0)
                    spreadWhere.fail("the document has no pages");
                const int page = intValue(pageArray[i], spreadWhere.at(i), 0, pageCount - 1);
                if (spreadOfPage[page] >= 0)
                    spreadWhere.at(i).fail("page " + std::to_string(page) + " is already in spread " +
                                           std::to_string(spreadOfPage[page]));
                spreadOfPage[page] = static_cast<int>(s);
                spread.push_back(page);
            }
            document.spreads.push_back(std::move(spread));
        }
        for (int page = 0; page < pageCount; ++page)
            if (spreadOfPage[page] < 0)
                spreadsWhere.fail("page " + std::to_string(page) + " is in no spread");
    } else {
        for (int page = 0; page < pageCount; ++page)
            document.spreads.push_back({page});
    }
    if (const Json* stories = field(root, "stories")) {
        const Where storiesWhere = where.at("stories");
        const Json& array = arrayValue(*stories, storiesWhere);
        document.stories.reserve(array.size());
        for (size_t i = 0; i < array.size(); ++i)
            document.stories.push_back(readStory(array[i], storiesWhere.at(i), document, array.size()));
    }
    checkAnchors(document, where);
}

DocumentModel readInlineDocument(const Json& value, const Where& where, const std::string& baseFolder) {
    checkObject(value, where);
    DocumentModel document;
    if (const Json* format = field(value, "format"); format && *format != Json(kDocumentFormat))
        where.at("format").fail("unsupported format " + format->dump() + "; expected \"" +
                                std::string(kDocumentFormat) + "\"");
    if (const Json* path = field(value, "path")) {
        document.path = resolve(stringValue(*path, where.at("path")), baseFolder);
        document.name = fileNameOf(document.path);
    }
    if (const Json* name = field(value, "name"))
        document.name = stringValue(*name, where.at("name"));
    if (document.name.empty())
        where.fail("an unsaved document needs a \"name\"");
    readDocumentBody(value, where, document);
    return document;
}

BookModel readBookBody(const Json& root, const Where& where, const std::string& path,
                       const std::string& baseFolder) {
    BookModel book;
    book.path = path;
    book.name = fileNameOf(path);
    const Json* contents = field(root, "contents");
    if (!contents)
        where.fail("no \"contents\" field");
    const Where contentsWhere = where.at("contents");
    const Json& array = arrayValue(*contents, contentsWhere);
    for (size_t i = 0; i < array.size(); ++i)
        book.contents.push_back(resolve(stringValue(array[i], contentsWhere.at(i)), baseFolder));
    return book;
}

} // namespace

DocumentModel readDocumentText(std::string_view json, const std::string& path) {
    const std::string full = absolutePath(path);
    const Json root = parse(json, full);
    const Where where{full, ""};
    checkFormat(root, kDocumentFormat, where);
    DocumentModel document;
    document.path = full;
    document.name = fileNameOf(full);
    readDocumentBody(root, where, document);
    return document;
}

DocumentModel readDocumentFile(const std::string& path) {
    const std::string full = absolutePath(path);
    return readDocumentText(readWholeFile(full), full);
}

BookModel readBookFile(const std::string& path) {
    const std::string full = absolutePath(path);
    const Json root = parse(readWholeFile(full), full);
    const Where where{full, ""};
    checkFormat(root, kBookFormat, where);
    return readBookBody(root, where, full, folderOf(full));
}

SessionModel readSessionText(std::string_view json, const std::string& baseFolder,
                             const std::string& sourceName) {
    const Json root = parse(json, sourceName);
    const Where where{sourceName, ""};
    checkFormat(root, kSessionFormat, where);
    SessionModel session;

    if (const Json* version = field(root, "version")) {
        session.version = stringValue(*version, where.at("version"));
        if (session.version != "CS2" && session.version != "CS3" && session.version != "CS4" &&
            session.version != "CS5")
            where.at("version").fail("unknown version \"" + session.version + "\" (CS2 to CS5)");
    }
    if (const Json* titles = field(root, "windowTitles")) {
        const Where titlesWhere = where.at("windowTitles");
        const Json& array = arrayValue(*titles, titlesWhere);
        for (size_t i = 0; i < array.size(); ++i)
            session.windowTitles.push_back(stringValue(array[i], titlesWhere.at(i)));
    } else {
        session.windowTitles.push_back("Adobe InDesign " + session.version);
    }
    if (const Json* documents = field(root, "documents")) {
        const Where documentsWhere = where.at("documents");
        const Json& array = arrayValue(*documents, documentsWhere);
        std::set<std::string> paths;
        for (size_t i = 0; i < array.size(); ++i) {
            const Where documentWhere = documentsWhere.at(i);
            if (array[i].is_string())
                session.documents.push_back(
                    readDocumentFile(resolve(array[i].get<std::string>(), baseFolder)));
            else if (array[i].is_object())
                session.documents.push_back(readInlineDocument(array[i], documentWhere, baseFolder));
            else
                documentWhere.fail("expected a path or a document object");
            const std::string& path = session.documents.back().path;
            if (!path.empty() && !paths.insert(path).second)
                documentWhere.fail("the document " + path + " is open twice");
        }
    }
    if (const Json* active = field(root, "activeDocument"); active && !active->is_null()) {
        if (session.documents.empty())
            where.at("activeDocument").fail("no documents are open");
        session.activeDocument =
            intValue(*active, where.at("activeDocument"), 0, static_cast<int>(session.documents.size()) - 1);
    } else if (!active && !session.documents.empty()) {
        session.activeDocument = 0;
    }
    if (const Json* books = field(root, "books")) {
        const Where booksWhere = where.at("books");
        const Json& array = arrayValue(*books, booksWhere);
        for (size_t i = 0; i < array.size(); ++i) {
            const Where bookWhere = booksWhere.at(i);
            if (array[i].is_string()) {
                session.books.push_back(readBookFile(resolve(array[i].get<std::string>(), baseFolder)));
            } else if (array[i].is_object()) {
                const Json* path = field(array[i], "path");
                if (!path)
                    bookWhere.fail("no \"path\" field");
                const std::string full = resolve(stringValue(*path, bookWhere.at("path")), baseFolder);
                session.books.push_back(readBookBody(array[i], bookWhere, full, baseFolder));
            } else {
                bookWhere.fail("expected a path or a book object");
            }
        }
    }
    return session;
}

SessionModel readSessionFile(const std::string& path) {
    const std::string full = absolutePath(path);
    return readSessionText(readWholeFile(full), folderOf(full), full);
}
