/*
 * Turns JSON describing a session, a document or a book into the model structs, checking values on
 * the way and raising SessionError with the file and field at fault. The public functions hand a
 * generic lambda to readEitherWay, which chooses the value type: FastValue over simdjson where
 * that is built in, else or on a second attempt CarefulValue over nlohmann. withRoot or
 * withFileRoot then parses and passes the root to the readers, templates over that type, so both
 * readings apply the same checks. A value merely points into parsed data, so the readers copy what
 * a model keeps before the parser or Json goes. A session reads its document files on several
 * threads, and simdjson parsers are kept per thread.
 */
#include "host/session_reader.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <exception>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <thread>
#include <type_traits>

#include <nlohmann/json.hpp>
#ifdef CESURIX_SIMDJSON
#include <simdjson.h>
#endif

#include "util/file_io.h"
#include "util/paths.h"
#include "util/utf.h"

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

// checkFormat compares the whole string, so a file that names another number after the slash is
// refused.
constexpr std::string_view kSessionFormat = "cesurix-session/1";
constexpr std::string_view kDocumentFormat = "cesurix-document/1";
constexpr std::string_view kBookFormat = "cesurix-book/1";

// The first two limits count characters, not bytes; the third counts levels of arrays and objects
// open at once.
constexpr size_t kQuotedCharacters = 80;
constexpr size_t kParserMessageCharacters = 240;
constexpr size_t kMaxNesting = 1024;

/// Text from the input as a message quotes it: at most `limit` characters, then "…".
std::string shortened(std::string text, size_t limit = kQuotedCharacters) {
    // With a limit of 80, a text of 80 characters stays as it is; in one of 81 the last
    // character's first byte finds the count at 80, and the text is cut there.
    size_t characters = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        // Bytes of the form 10xxxxxx continue a UTF-8 character. Passing over them means the cut
        // falls before a first byte and leaves no half character.
        if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80)
            continue;
        if (characters++ == limit) {
            text.resize(i);
            text += "\xE2\x80\xA6";
            break;
        }
    }
    return text;
}

/// Whether arrays and objects lie inside each other deeper than kMaxNesting anywhere in the
/// text. The careful reading formats values for messages by recursion, a level at a time.
bool nestedTooDeeply(std::string_view text) {
    // Works on raw text that no parser has checked yet, so it has to cope with unbalanced brackets
    // and unclosed strings. Brackets inside strings do not count.
    size_t depth = 0;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            // The character after a backslash is skipped, so an escaped quote does not end the
            // string. Skipping past the end is harmless, as the loop tests the index again.
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            // 1024 open levels pass; the 1025th ends the scan.
            if (++depth > kMaxNesting)
                return true;
        } else if ((c == ']' || c == '}') && depth > 0) {
            // The test for a depth above 0 keeps a stray closing bracket from wrapping the
            // unsigned count round to a huge depth.
            --depth;
        }
    }
    return false;
}

// Where in which file a value sits, for messages: "book.indb: contents[2]".
struct Where {
    // A reference, handed on by both forms of at: the string must outlive every Where derived from
    // it.
    const std::string& file;
    std::string field;

    // An empty field stands for the root and puts no dot in front. at("stories"), then at(2), then
    // at("lines") gives "stories[2].lines"; indexes in messages count from 0.
    Where at(std::string_view name) const {
        return {file, field.empty() ? std::string(name) : field + "." + std::string(name)};
    }
    Where at(size_t index) const { return {file, field + "[" + std::to_string(index) + "]"}; }
    // Being noreturn, it lets callers test an optional, fail, and then use its value without an
    // else branch.
    [[noreturn]] void fail(const std::string& fault) const {
        throw SessionError(field.empty() ? file + ": " + fault : file + ": " + field + ": " + fault);
    }
};

// Larger files are refused rather than read: the biggest sessions in use are a few tens of MB.
constexpr int64_t kMaxFileBytes = int64_t{256} << 20;

/// Reads the whole of a regular file to where `room(size)` points (room for `size` bytes) and
/// returns how many bytes were read. Anything else (a pipe, a device, a socket) is refused
/// before it is read: a pipe would wait for a writer for ever, /dev/zero would grow until memory
/// ran out.
template <class Room> size_t readFileInto(const std::string& path, const Room& room) {
    // Applied twice: to the path, so that a pipe or device is not opened at all, and to the open
    // descriptor, as something else may have taken the path between the two.
    const auto refuse = [&](const util::FileStatus& info) {
        if (info.folder)
            throw SessionError(path + ": is a folder, not a file");
        if (!info.regular)
            throw SessionError(path + ": not a regular file");
        if (info.size > kMaxFileBytes)
            throw SessionError(path + ": the file is too large (" + std::to_string(info.size) +
                               " bytes; at most " + std::to_string(kMaxFileBytes) + " are read)");
    };
    // Takes its reason from errno, so it has to be called right after the call that failed, before
    // another can overwrite it.
    const auto cannotRead = [&] {
        throw SessionError(path + ": cannot read the file (" + std::strerror(errno) + ")");
    };
    util::FileStatus info;
    if (!util::StatusOfPath(path, info))
        cannotRead();
    refuse(info);
    // Without O_NONBLOCK, opening a pipe put in the file's place meanwhile would wait for a writer.
    const int fd = util::OpenFile(path, O_RDONLY | util::kOpenNoWait);
    if (fd < 0)
        cannotRead();
    // Closes the descriptor on every way out, including the exceptions from refuse, cannotRead and
    // room.
    const struct Closer {
        int fd;
        ~Closer() { util::CloseFile(fd); }
    } closer{fd};
    if (!util::StatusOf(fd, info))
        cannotRead();
    refuse(info);
    // The size is fixed here and room is called once for it. Bytes appended to the file after this
    // point are not read.
    const auto size = static_cast<size_t>(info.size);
    char* const text = room(size);
    size_t done = 0;
    while (done < size) {
        // One read may bring fewer bytes than asked for, so the loop goes on behind what has
        // arrived.
        const int64_t got = util::ReadSome(fd, text + done, size - done);
        if (got < 0)
            cannotRead();
        // The file ended before its stated size, for instance because it was shortened meanwhile.
        // The smaller count goes back and the callers cut their text to it.
        if (got == 0)
            break;
        done += static_cast<size_t>(got);
    }
    return done;
}

/// The whole of a regular file, as readFileInto reads it.
std::string readWholeFile(const std::string& path) {
    std::string text;
    const size_t size = readFileInto(path, [&text](size_t bytes) {
        text.resize(bytes);
        return text.data();
    });
    // Drops the tail that was made room for but not filled when the file turned out shorter.
    text.resize(size);
    return text;
}

// Works on the spelling of the path: the file need not exist and symbolic links are not followed.
// When the absolute form cannot be found, the path is normalised as given.
std::string absolutePath(const fs::path& path) {
    std::error_code error;
    fs::path full = fs::absolute(path, error);
    if (error)
        full = path;
    // "/a/b/../c/." becomes "/a/c/" here, and the step below makes that "/a/c". The root itself
    // has no file name either and is left alone.
    full = full.lexically_normal();
    // "folder/." normalises to "folder/"; name the folder itself.
    if (!full.has_filename() && full.has_parent_path() && full != full.root_path())
        full = full.parent_path();
    return util::fromFsPath(full);
}

// A relative path hangs off the base folder; an absolute one replaces it, as the path operator /
// does. "../x.indd" in "/jobs/may" gives "/jobs/x.indd".
std::string resolve(const std::string& path, const std::string& baseFolder) {
    return absolutePath(util::toFsPath(baseFolder) / util::toFsPath(path));
}

// Two readings of the same JSON behind one small interface: simdjson's for speed, and
// nlohmann's, whose messages name the line and column of a syntax fault. A file is read the
// fast way first; any fault, and anything the fast reading would judge differently, sends it
// to a second reading the careful way, which gives the message.

/// Thrown by the fast reading where it cannot answer as the careful one would.
struct CarefulReadingNeeded {};

// A pointer to a nlohmann value, cheap to copy. The Json it came from must stay alive and
// unchanged while a CarefulValue or a view from text() is in use.
class CarefulValue {
public:
    explicit CarefulValue(const Json& value) : m_value(&value) {}

    bool isObject() const { return m_value->is_object(); }
    bool isArray() const { return m_value->is_array(); }
    bool isString() const { return m_value->is_string(); }
    bool isInteger() const { return m_value->is_number_integer(); }
    bool isNull() const { return m_value->is_null(); }
    // To be called after isString has said yes; nlohmann throws its own type error otherwise,
    // which is not a SessionError.
    std::string_view text() const { return m_value->get_ref<const std::string&>(); }
    int64_t integer() const { return m_value->get<int64_t>(); }
    std::string dump() const { return m_value->dump(); }
    // Looking up a key in something other than an object finds nothing, so callers check for an
    // object first. A key whose value is null is found, which sets it apart from a missing one.
    std::optional<CarefulValue> field(const char* name) const {
        const auto it = m_value->find(name);
        return it == m_value->end() ? std::nullopt : std::optional(CarefulValue(*it));
    }
    // Anything but an array gives an empty list, the same as an empty array; arrayValue reports
    // the difference before it calls this.
    std::vector<CarefulValue> items() const {
        std::vector<CarefulValue> out;
        if (!isArray())
            return out;
        out.reserve(m_value->size());
        for (const Json& item : *m_value)
            out.emplace_back(item);
        return out;
    }
    /// Each item of an array, in order, without a list of them made first.
    template <class Visit> void forEachItem(const Visit& visit) const {
        // Expects an array: nlohmann would walk an object's values here just as readily. readLines
        // tests for that first.
        for (const Json& item : *m_value)
            visit(CarefulValue(item));
    }

private:
    const Json* m_value;
};

#ifdef CESURIX_SIMDJSON
// Offers the same members as CarefulValue, which is what lets one set of reader templates serve
// both. It refers to the parser's memory, so it is void once that parser parses again or is
// destroyed.
class FastValue {
public:
    explicit FastValue(simdjson::dom::element value) : m_value(value) {}

    bool isObject() const { return m_value.type() == simdjson::dom::element_type::OBJECT; }
    bool isArray() const { return m_value.type() == simdjson::dom::element_type::ARRAY; }
    bool isString() const { return m_value.type() == simdjson::dom::element_type::STRING; }
    // simdjson reports UINT64 for whole numbers too large for int64. Both count as integers, as
    // with nlohmann; 1.0 does not, in either reading.
    bool isInteger() const {
        const auto type = m_value.type();
        return type == simdjson::dom::element_type::INT64 || type == simdjson::dom::element_type::UINT64;
    }
    bool isNull() const { return m_value.type() == simdjson::dom::element_type::NULL_VALUE; }
    // value_unsafe leaves out simdjson's error check, so the type must have been tested before;
    // the same goes for integer and forEachItem.
    std::string_view text() const { return m_value.get_string().value_unsafe(); }
    // As nlohmann does: an unsigned number beyond int64 wraps round.
    int64_t integer() const {
        // 18446744073709551615 comes out as -1, which the range check of intValue then refuses,
        // since its callers set a minimum of 0 or 1.
        if (m_value.type() == simdjson::dom::element_type::UINT64)
            return static_cast<int64_t>(m_value.get_uint64().value_unsafe());
        return m_value.get_int64().value_unsafe();
    }
    // The readers ask for a dump when they are about to put a bad value in a message. Throwing
    // here leaves that message to the careful reading.
    [[noreturn]] std::string dump() const { throw CarefulReadingNeeded(); }
    // The last of equal keys counts, as in nlohmann's reading.
    std::optional<FastValue> field(std::string_view name) const {
        // The loop does not stop at the first match: for {"line":1,"line":2} the second emplace
        // replaces 1 with 2. Each lookup therefore walks all the keys of the object.
        std::optional<FastValue> found;
        if (!isObject())
            return found;
        const simdjson::dom::object object = m_value.get_object().value_unsafe();
        for (const simdjson::dom::key_value_pair pair : object)
            if (pair.key == name)
                found.emplace(pair.value);
        return found;
    }
    std::vector<FastValue> items() const {
        std::vector<FastValue> out;
        if (!isArray())
            return out;
        const simdjson::dom::array array = m_value.get_array().value_unsafe();
        // Serves as a hint: simdjson caps the size it reports for very large arrays, and
        // emplace_back grows the list past it where needed.
        out.reserve(array.size());
        for (const simdjson::dom::element item : array)
            out.emplace_back(item);
        return out;
    }
    template <class Visit> void forEachItem(const Visit& visit) const {
        const simdjson::dom::array array = m_value.get_array().value_unsafe();
        for (const simdjson::dom::element item : array)
            visit(FastValue(item));
    }

private:
    simdjson::dom::element m_value;
};

/// Runs a reading the fast way, and the careful way when the fast one fails or cannot tell.
template <class Read> auto readEitherWay(const Read& read) {
    // The first attempt's SessionError is dropped and the whole reading starts again from nothing,
    // files included. So read must build its result afresh and leave no effects behind. Other
    // exceptions, such as running out of memory, pass straight through.
    try {
        return read(std::type_identity<FastValue>());
    } catch (const SessionError&) {
    } catch (const CarefulReadingNeeded&) {
    }
    // An error raised in this second reading is the one the caller sees.
    return read(std::type_identity<CarefulValue>());
}

/// The fast reading of a JSON text; the parser holds what the value refers to. `padded`: the
/// text's memory goes on for SIMDJSON_PADDING bytes past its end, so the parser need not copy it.
FastValue parseFast(simdjson::dom::parser& parser, std::string_view text, bool padded = false) {
    // simdjson lets a lone escaped surrogate through, nlohmann rejects it: such rare texts are
    // left to nlohmann.
    for (size_t at = text.find("\\u"); at != std::string_view::npos; at = text.find("\\u", at + 2))
        if (at + 2 < text.size() && (text[at + 2] == 'd' || text[at + 2] == 'D'))
            throw CarefulReadingNeeded();
    simdjson::dom::element root;
    // The third argument lets simdjson copy the text into a padded buffer of its own; it is false
    // when the caller vouches for the padding. Any parse error leads to the careful reading, which
    // words the fault.
    if (parser.parse(text.data(), text.size(), !padded).get(root) != simdjson::SUCCESS)
        throw CarefulReadingNeeded();
    return FastValue(root);
}
#else
// Without simdjson (the Windows build) there is only the careful reading.
template <class Read>
auto readEitherWay(const Read& read) {
    // type_identity carries the type as an argument, so that a generic lambda can deduce Value
    // from it.
    return read(std::type_identity<CarefulValue>());
}
#endif

// The depth is checked before parsing, so text that is too deep does not become a Json that dump
// would have to recurse through.
Json parse(std::string_view text, const std::string& file) {
    if (nestedTooDeeply(text))
        throw SessionError(file + ": nested too deeply (more than " + std::to_string(kMaxNesting) +
                           " arrays and objects)");
    try {
        return Json::parse(text.begin(), text.end());
    } catch (const Json::exception& error) {
        std::string what = error.what();
        // Drop the library's "[json.exception.parse_error.101] " tag.
        if (const size_t tagEnd = what.find("] "); what.starts_with("[json.") && tagEnd != std::string::npos)
            what.erase(0, tagEnd + 2);
        // The library's message can quote the input it stumbled over, which may be long, hence the
        // cut.
        throw SessionError(file + ": not valid JSON: " + shortened(what, kParserMessageCharacters));
    }
}

// Needed before any field lookup: on a value that is no object, field finds nothing, and the fault
// would look like a missing field.
template <class Value>
void checkObject(const Value& value, const Where& where) {
    if (!value.isObject())
        where.fail("expected an object");
}

template <class Value>
void checkFormat(const Value& root, std::string_view format, const Where& where) {
    checkObject(root, where);
    // A missing field and a wrong one get different messages. In the second test text() runs once
    // isString has held, so a number or null as the format reaches the message rather than a type
    // error.
    const std::optional<Value> value = root.field("format");
    if (!value)
        where.fail("no \"format\" field; expected \"" + std::string(format) + "\"");
    if (!value->isString() || value->text() != format)
        where.fail("unsupported format " + shortened(value->dump()) + "; expected \"" + std::string(format) + "\"");
}

// Returns a copy, because the view from text() ends with the parser or Json behind it.
template <class Value> std::string stringValue(const Value& value, const Where& where) {
    if (!value.isString())
        where.fail("expected a string");
    return std::string(value.text());
}

// Both bounds are allowed values. The comparison is made in 64 bits before narrowing; cast first,
// 4294967296 would turn into 0 and pass.
template <class Value> int intValue(const Value& value, const Where& where, int minimum, int maximum) {
    if (!value.isInteger())
        where.fail("expected a whole number");
    const int64_t number = value.integer();
    if (number < minimum || number > maximum)
        where.fail("number " + std::to_string(number) + " is out of range (" + std::to_string(minimum) +
                   " to " + std::to_string(maximum) + ")");
    return static_cast<int>(number);
}

// The list holds light references to the items, not copies of them, and lives no longer than the
// parsed root.
template <class Value> std::vector<Value> arrayValue(const Value& value, const Where& where) {
    if (!value.isArray())
        where.fail("expected an array");
    return value.items();
}

// A missing "lines" field gives an empty flow; one that is present but not an array, null
// included, is a fault.
template <class Value> LineTexts readLines(const Value& object, const Where& where) {
    LineTexts lines;
    const std::optional<Value> value = object.field("lines");
    if (!value)
        return lines;
    const Where linesWhere = where.at("lines");
    if (!value->isArray())
        linesWhere.fail("expected an array");
    // The items are walked twice rather than listed: a story's list of them would be memory
    // taken and touched afresh for each story.
    size_t count = 0;
    // This walk checks every item and adds up the bytes, so the second walk can write without
    // tests. count goes up last and so still is the index of the item at fault.
    size_t bytes = 0;
    value->forEachItem([&](const Value& line) {
        if (!line.isString())
            linesWhere.at(count).fail("expected a string");
        bytes += line.text().size();
        ++count;
    });
    // No line has more UTF-16 units than UTF-8 bytes: the room is made once for the flow.
    lines.reserve(count, bytes);
    // The pointer stays good until endText, as closeLine adds to the list of offsets and leaves
    // the text buffer alone. A push_back or another room in between could move the buffer.
    char16_t* put = lines.room(bytes);
    value->forEachItem([&](const Value& line) {
        // For the lines "aé" and "b" there is room for 3 + 1 = 4 units. The first takes 2 and
        // closes at 2, the second closes at 3, so the offsets are 0, 2, 3.
        put = writeUtf8AsUtf16(line.text(), put);
        lines.closeLine(put);
    });
    // Gives back the unused units, 1 of 4 in that example, so that the text ends where the last
    // line does.
    lines.endText(put);
    return lines;
}

// The document is half built at this point: its pages and spreads must be complete, while its
// stories may still be missing. An anchor is therefore checked here against the number of stories
// and no further.
template <class Value>
FrameModel readFrame(const Value& value, const Where& where, const DocumentModel& document,
                     size_t storyCount) {
    checkObject(value, where);
    FrameModel frame;
    const std::optional<Value> lines = value.field("lines");
    if (!lines)
        where.fail("no \"lines\" field");
    frame.lineCount = intValue(*lines, where.at("lines"), 0, INT32_MAX);

    const std::optional<Value> page = value.field("page");
    const std::optional<Value> spread = value.field("spread");
    const std::optional<Value> anchor = value.field("anchor");
    // The three bools add up to a count, so none and two are both refused. A field set to null
    // counts as present and fails later on its type.
    if (page.has_value() + spread.has_value() + anchor.has_value() != 1)
        where.fail("needs exactly one of \"page\", \"spread\" and \"anchor\"");
    if (page) {
        // Without this test the allowed range would read 0 to -1. The same holds for spreads
        // below.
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
        const std::optional<Value> story = anchor->field("story");
        const std::optional<Value> line = anchor->field("line");
        if (!story || !line)
            anchorWhere.fail("needs \"story\" and \"line\"");
        frame.placement.kind = FramePlacement::Kind::Anchor;
        // Files count stories and lines from 1, the model from 0, so story 1 is stored as 0.
        // storyCount is the length of the whole array, which lets a frame be anchored in a story
        // that comes after its own.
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
    // Every frame is the start of its own climb, so that a fault is reported under the frame it
    // was found from. The stories must all be read by now, since an anchor may point at any of
    // them.
    for (size_t s = 0; s < document.stories.size(); ++s) {
        const StoryModel& story = document.stories[s];
        for (size_t f = 0; f < story.frames.size(); ++f) {
            const Where frameWhere = where.at("stories").at(s).at("frames").at(f);
            int storyIndex = static_cast<int>(s);
            int frameIndex = static_cast<int>(f);
            // Holds the frames met on this one climb. Two frames anchored in the same place are no
            // circle, so the set starts empty for each.
            std::set<std::pair<int, int>> seen;
            while (frameIndex >= 0) {
                const FramePlacement& placement = document.stories[storyIndex].frames[frameIndex].placement;
                if (placement.kind != FramePlacement::Kind::Anchor)
                    break;
                // insert reports false when the pair was there already. A frame anchored in a line
                // it holds itself is caught on the second round.
                if (!seen.insert({storyIndex, frameIndex}).second)
                    frameWhere.fail("the frame's anchor leads round in a circle");
                const StoryModel& target = document.stories[placement.anchorStory];
                // Comes before frameOfLine, which could not tell a line that does not exist from
                // an overset one. The message adds 1 to give the numbers as the file has them.
                if (placement.anchorLine >= static_cast<int>(target.lines.size()))
                    frameWhere.at("anchor").fail("story " + std::to_string(placement.anchorStory + 1) +
                                                 " has no line " + std::to_string(placement.anchorLine + 1));
                storyIndex = placement.anchorStory;
                // An overset line is in no frame: the -1 ends the loop and the anchor is accepted.
                frameIndex = frameOfLine(target, placement.anchorLine);
            }
        }
    }
}

// storyCount and the unfinished document are passed through for readFrame.
template <class Value>
StoryModel readStory(const Value& value, const Where& where, const DocumentModel& document,
                     size_t storyCount) {
    checkObject(value, where);
    StoryModel story;
    // The lines come first because the frames and the tables' lines are checked against their
    // number.
    story.lines = readLines(value, where);
    if (const std::optional<Value> language = value.field("language"))
        story.language = stringValue(*language, where.at("language"));

    if (const std::optional<Value> frames = value.field("frames")) {
        const Where framesWhere = where.at("frames");
        const std::vector<Value> array = arrayValue(*frames, framesWhere);
        // Summed in 64 bits, since single frames may claim up to INT32_MAX lines and two such
        // would overflow an int.
        int64_t held = 0;
        for (size_t i = 0; i < array.size(); ++i) {
            story.frames.push_back(readFrame(array[i], framesWhere.at(i), document, storyCount));
            held += story.frames.back().lineCount;
        }
        // Frames may hold fewer lines than the story has: with 10 lines and frames of 4 and 3, the
        // last 3 are overset. More than the story has is a fault.
        if (held > static_cast<int64_t>(story.lines.size()))
            framesWhere.fail("the frames hold " + std::to_string(held) + " lines, the story has only " +
                             std::to_string(story.lines.size()));
    }
    if (const std::optional<Value> tables = value.field("tables")) {
        const Where tablesWhere = where.at("tables");
        const std::vector<Value> array = arrayValue(*tables, tablesWhere);
        for (size_t t = 0; t < array.size(); ++t) {
            const Where tableWhere = tablesWhere.at(t);
            checkObject(array[t], tableWhere);
            TableModel table;
            // Counted from 1 in the file, so 3 is stored as 2; without the field the -1 for
            // unknown stays. The max keeps the upper bound from dropping below the lower when the
            // story has no lines.
            if (const std::optional<Value> line = array[t].field("line"))
                table.line = intValue(*line, tableWhere.at("line"), 1,
                                      std::max(1, static_cast<int>(story.lines.size()))) -
                             1;
            if (const std::optional<Value> cells = array[t].field("cells")) {
                const Where cellsWhere = tableWhere.at("cells");
                const std::vector<Value> cellArray = arrayValue(*cells, cellsWhere);
                for (size_t c = 0; c < cellArray.size(); ++c) {
                    checkObject(cellArray[c], cellsWhere.at(c));
                    table.cells.push_back({readLines(cellArray[c], cellsWhere.at(c))});
                }
            }
            story.tables.push_back(std::move(table));
        }
    }
    if (const std::optional<Value> footnotes = value.field("footnotes")) {
        const Where footnotesWhere = where.at("footnotes");
        const std::vector<Value> array = arrayValue(*footnotes, footnotesWhere);
        for (size_t i = 0; i < array.size(); ++i) {
            checkObject(array[i], footnotesWhere.at(i));
            story.footnotes.push_back({readLines(array[i], footnotesWhere.at(i))});
        }
    }
    return story;
}

// The body of a document, file or inline; path and name are set by the caller.
template <class Value>
void readDocumentBody(const Value& root, const Where& where, DocumentModel& document) {
    // The order of the parts matters: spreads are checked against the pages, frames against pages
    // and spreads, and anchors against the finished stories.
    if (const std::optional<Value> language = root.field("language"))
        document.language = stringValue(*language, where.at("language"));
    if (const std::optional<Value> pages = root.field("pages")) {
        const Where pagesWhere = where.at("pages");
        const std::vector<Value> array = arrayValue(*pages, pagesWhere);
        for (size_t i = 0; i < array.size(); ++i)
            document.pages.push_back(stringValue(array[i], pagesWhere.at(i)));
    }
    const int pageCount = static_cast<int>(document.pages.size());
    if (const std::optional<Value> spreads = root.field("spreads")) {
        const Where spreadsWhere = where.at("spreads");
        const std::vector<Value> array = arrayValue(*spreads, spreadsWhere);
        // The spread each page was put in, -1 for none yet. It shows both a page listed twice and,
        // after the loop, a page left out.
        std::vector<int> spreadOfPage(document.pages.size(), -1);
        for (size_t s = 0; s < array.size(); ++s) {
            const Where spreadWhere = spreadsWhere.at(s);
            const std::vector<Value> pageArray = arrayValue(array[s], spreadWhere);
            std::vector<int> spread;
            for (size_t i = 0; i < pageArray.size(); ++i) {
                // Tested inside the loop, so an empty spread passes in a document without pages,
                // while one that names a page does not.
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
        // With 3 pages and the spreads [[0], [1]], page 2 still has -1 and is reported.
        for (int page = 0; page < pageCount; ++page)
            if (spreadOfPage[page] < 0)
                spreadsWhere.fail("page " + std::to_string(page) + " is in no spread");
    } else {
        // Without a "spreads" field each page becomes a spread of its own, which keeps the rule
        // that every page is in one spread.
        for (int page = 0; page < pageCount; ++page)
            document.spreads.push_back({page});
    }
    if (const std::optional<Value> stories = root.field("stories")) {
        const Where storiesWhere = where.at("stories");
        const std::vector<Value> array = arrayValue(*stories, storiesWhere);
        document.stories.reserve(array.size());
        // The stories are appended to the document that readStory is given; it looks at the pages
        // and spreads there, not at the stories. The array's size tells it how many there will be.
        for (size_t i = 0; i < array.size(); ++i)
            document.stories.push_back(readStory(array[i], storiesWhere.at(i), document, array.size()));
    }
    // Has to come last, when every story an anchor may name is in place.
    checkAnchors(document, where);
}

template <class Value>
DocumentModel readInlineDocument(const Value& value, const Where& where, const std::string& baseFolder) {
    checkObject(value, where);
    DocumentModel document;
    // Inside a session the format may be left out, but when given it has to be the right one.
    if (const std::optional<Value> format = value.field("format"); format && !(format->isString() && format->text() == kDocumentFormat))
        where.at("format").fail("unsupported format " + shortened(format->dump()) + "; expected \"" +
                                std::string(kDocumentFormat) + "\"");
    if (const std::optional<Value> path = value.field("path")) {
        document.path = resolve(stringValue(*path, where.at("path")), baseFolder);
        document.name = std::string(util::fileNameOf(document.path));
    }
    // An explicit name takes the place of the one derived from the path.
    if (const std::optional<Value> name = value.field("name"))
        document.name = stringValue(*name, where.at("name"));
    // Reached with an empty name when there is neither path nor name, and also when "name" is an
    // empty string.
    if (document.name.empty())
        where.fail("an unsaved document needs a \"name\"");
    readDocumentBody(value, where, document);
    return document;
}

// The contents are resolved to absolute paths but not opened, so a book may list documents that do
// not exist. The field is required; an empty array is allowed.
template <class Value>
BookModel readBookBody(const Value& root, const Where& where, const std::string& path,
                       const std::string& baseFolder) {
    BookModel book;
    book.path = path;
    book.name = std::string(util::fileNameOf(path));
    const std::optional<Value> contents = root.field("contents");
    if (!contents)
        where.fail("no \"contents\" field");
    const Where contentsWhere = where.at("contents");
    const std::vector<Value> array = arrayValue(*contents, contentsWhere);
    for (size_t i = 0; i < array.size(); ++i)
        book.contents.push_back(resolve(stringValue(array[i], contentsWhere.at(i)), baseFolder));
    return book;
}

#ifdef CESURIX_SIMDJSON
/// Parses the text the way Value reads, and hands its root to use.
constexpr size_t kKeptParserCapacity = 16 * 1024 * 1024;

/// A parser of this thread kept between files, with room for a file's text, so that neither's
/// memory is allocated and touched afresh for each file; a session reading its documents holds
/// two at once.
class ParserLease final {
public:
    // depth is the number of leases open on this thread and so the index of the next free slot. A
    // session's lease takes slot 0 and a document read meanwhile on the same thread takes slot 1.
    // The slots sit behind unique_ptr, so adding one does not move those in use.
    ParserLease() {
        if (depth() == kept().size())
            kept().push_back(std::make_unique<Kept>());
        m_kept = kept()[depth()++].get();
    }
    ~ParserLease() {
        // A parser's buffers grow with the largest text it has read; one sized for a whole
        // session is not worth holding on to.
        if (m_kept->parser.capacity() > kKeptParserCapacity || m_kept->textCapacity > kKeptParserCapacity)
            *m_kept = Kept();
        // Frees the topmost slot, which is right as long as leases end in the reverse order of
        // their making, as local variables do.
        --depth();
    }
    // A copy would lower depth twice for one slot.
    ParserLease(const ParserLease&) = delete;
    ParserLease& operator=(const ParserLease&) = delete;

    simdjson::dom::parser& parser() { return m_kept->parser; }
    /// The whole of a file (as readFileInto reads it), padded for the parser; valid until the
    /// lease ends or reads again.
    std::string_view readFile(const std::string& path) {
        // The buffers are grown inside the callback, once the size is known and before a byte is
        // read. The old text is dropped rather than copied, as it is about to be overwritten.
        const size_t size = readFileInto(path, [this](size_t bytes) {
            if (m_kept->parser.capacity() < bytes &&
                m_kept->parser.allocate(bytes + bytes / 4) != simdjson::SUCCESS)
                m_kept->parser = simdjson::dom::parser(); // the parse allocates what it needs
            if (m_kept->textCapacity < bytes + simdjson::SIMDJSON_PADDING) {
                // Room to spare: the files of a book differ a little in size, and each new
                // buffer is memory touched afresh.
                m_kept->textCapacity = bytes + bytes / 4 + simdjson::SIMDJSON_PADDING;
                // The memory is left unset, since the file's bytes go straight into it. A file of
                // 1000 bytes gets 1250 plus the padding.
                m_kept->text = std::make_unique_for_overwrite<char[]>(m_kept->textCapacity);
            }
            return m_kept->text.get();
        });
        // size may be less than was made room for if the file shrank; the padding past the end is
        // then still there.
        return {m_kept->text.get(), size};
    }

private:
    struct Kept {
        simdjson::dom::parser parser;
        std::unique_ptr<char[]> text;
        size_t textCapacity = 0;
    };
    static std::vector<std::unique_ptr<Kept>>& kept() {
        // Being per thread, the slots need no lock. Those of a helper thread are freed when it
        // ends.
        thread_local std::vector<std::unique_ptr<Kept>> held;
        return held;
    }
    static size_t& depth() {
        thread_local size_t inUse = 0;
        return inUse;
    }

    Kept* m_kept = nullptr;
};

// The lease has to last until use returns, since the root refers to its parser. The file's name is
// not needed, because this reading's messages are not shown.
template <class Use>
auto withRoot(std::type_identity<FastValue>, std::string_view text, const std::string&, const Use& use) {
    ParserLease lease;
    return use(parseFast(lease.parser(), text));
}

/// The same for the text of a file, read where the parser can take it as it lies.
template <class Use>
auto withFileRoot(std::type_identity<FastValue>, const std::string& path, const Use& use) {
    ParserLease lease;
    const std::string_view text = lease.readFile(path);
    // The true tells the parser that readFile left the padding, so it can read the text in place.
    return use(parseFast(lease.parser(), text, true));
}
#endif

template <class Use>
auto withRoot(std::type_identity<CarefulValue>, std::string_view text, const std::string& file,
              const Use& use) {
    // The tree is local: what use returns must own its data.
    const Json root = parse(text, file);
    return use(CarefulValue(root));
}

template <class Use>
auto withFileRoot(std::type_identity<CarefulValue>, const std::string& path, const Use& use) {
    // The text is a temporary that lives until the call is over, longer than parse needs it.
    return withRoot(std::type_identity<CarefulValue>(), readWholeFile(path), path, use);
}

// A document in a file of its own takes its name from the file; a "name" field in it is not read.
// Its format is required, unlike that of an inline one.
template <class Value> DocumentModel documentOfRoot(const Value& root, const std::string& full) {
    const Where where{full, ""};
    checkFormat(root, kDocumentFormat, where);
    DocumentModel document;
    document.path = full;
    document.name = std::string(util::fileNameOf(full));
    readDocumentBody(root, where, document);
    return document;
}

template <class Value> DocumentModel readDocumentAs(std::string_view json, const std::string& full) {
    return withRoot(std::type_identity<Value>(), json, full,
                    [&](const Value& root) { return documentOfRoot(root, full); });
}

template <class Value> DocumentModel readDocumentFileAs(const std::string& full) {
    return withFileRoot(std::type_identity<Value>(), full,
                        [&](const Value& root) { return documentOfRoot(root, full); });
}

/// A document read apart from its session, or what reading it raised.
struct ReadDocument {
    // Both members stay empty for an entry without a path; take is meant for entries that have
    // one.
    std::optional<DocumentModel> model;
    std::exception_ptr error;

    // Moves the model out, so it is to be called once for each document. What it rethrows may also
    // be CarefulReadingNeeded, which then sends the whole session to the careful reading.
    DocumentModel take() {
        if (error)
            std::rethrow_exception(error);
        return std::move(*model);
    }
};

/// The document files a session names (a path each, as the session writes it, where it names
/// one), read side by side: they are most of the stand-in's start. What reading one raises
/// is kept for its turn, so that the session reports the first error in its order.
template <class Value>
std::vector<ReadDocument> readDocumentFiles(const std::vector<std::optional<std::string>>& paths,
                                            const std::string& baseFolder) {
    // Has a slot for each entry, inline ones included, so indexes match the session's array. The
    // vector is not resized while threads work, and each slot is written by the one thread that
    // drew its index.
    std::vector<ReadDocument> read(paths.size());
    std::atomic<size_t> next{0};
    const auto work = [&] {
        // The atomic count hands out each index once, so a thread that finishes a short file
        // simply draws the next.
        for (size_t i = next++; i < paths.size(); i = next++) {
            if (!paths[i])
                continue;
            try {
                read[i].model = readDocumentFileAs<Value>(resolve(*paths[i], baseFolder));
            } catch (...) {
                // An exception that left a thread's function would end the program, so it is
                // stored whatever its type.
                read[i].error = std::current_exception();
            }
        }
    };
    const auto files = static_cast<size_t>(std::count_if(
        paths.begin(), paths.end(), [](const std::optional<std::string>& path) { return path.has_value(); }));
    // The calling thread works too, hence one less: 5 files on 8 cores give 4 helpers, 20 files
    // give 7. The max covers a hardware_concurrency of 0, and for no files the bool is 0, so
    // nothing goes below zero.
    const size_t helpers = std::min<size_t>(files, std::max(1u, std::thread::hardware_concurrency())) - (files > 0);
    std::vector<std::jthread> threads;
    for (size_t t = 0; t < helpers; ++t)
        threads.emplace_back(work);
    work();
    return read;
}

// The entries of a book file are relative to the folder that file is in, wherever the session
// lies.
template <class Value> BookModel bookOfRoot(const Value& root, const std::string& full) {
    const Where where{full, ""};
    checkFormat(root, kBookFormat, where);
    return readBookBody(root, where, full, util::FolderOfPath(full));
}

template <class Value> BookModel readBookAs(std::string_view json, const std::string& full) {
    return withRoot(std::type_identity<Value>(), json, full,
                    [&](const Value& root) { return bookOfRoot(root, full); });
}

template <class Value> BookModel readBookFileAs(const std::string& full) {
    return withFileRoot(std::type_identity<Value>(), full,
                        [&](const Value& root) { return bookOfRoot(root, full); });
}

template <class Value>
SessionModel readSessionRoot(const Value& root, const std::string& baseFolder, const std::string& sourceName) {
    const Where where{sourceName, ""};
    checkFormat(root, kSessionFormat, where);
    SessionModel session;

    if (const std::optional<Value> version = root.field("version")) {
        session.version = stringValue(*version, where.at("version"));
        // Checked before the window title below is made from it. Without the field the model's
        // default version stands.
        if (session.version != "CS2" && session.version != "CS3" && session.version != "CS4" &&
            session.version != "CS5")
            where.at("version").fail("unknown version " + shortened("\"" + session.version + "\"") + " (CS2 to CS5)");
    }
    // A missing field gives one title made from the version; an empty array gives a session
    // without windows.
    if (const std::optional<Value> titles = root.field("windowTitles")) {
        const Where titlesWhere = where.at("windowTitles");
        const std::vector<Value> array = arrayValue(*titles, titlesWhere);
        for (size_t i = 0; i < array.size(); ++i)
            session.windowTitles.push_back(stringValue(array[i], titlesWhere.at(i)));
    } else {
        session.windowTitles.push_back("Adobe InDesign " + session.version);
    }
    if (const std::optional<Value> documents = root.field("documents")) {
        const Where documentsWhere = where.at("documents");
        const std::vector<Value> array = arrayValue(*documents, documentsWhere);
        // As long as the array, with gaps where a document is inline, so that one index serves
        // both.
        std::vector<std::optional<std::string>> files(array.size());
        for (size_t i = 0; i < array.size(); ++i)
            if (array[i].isString())
                files[i] = std::string(array[i].text());
        std::vector<ReadDocument> read = readDocumentFiles<Value>(files, baseFolder);
        std::set<std::string> paths;
        // Files have been read by now, but their errors surface here one by one, in turn with the
        // faults of inline documents, so the first in the array's order wins.
        for (size_t i = 0; i < array.size(); ++i) {
            const Where documentWhere = documentsWhere.at(i);
            if (array[i].isString())
                session.documents.push_back(read[i].take());
            else if (array[i].isObject())
                session.documents.push_back(readInlineDocument(array[i], documentWhere, baseFolder));
            else
                documentWhere.fail("expected a path or a document object");
            const std::string& path = session.documents.back().path;
            // The paths are absolute and normalised, so "a.indd" and "./a.indd" count as the same
            // document. Unsaved ones have no path and are not compared.
            if (!path.empty() && !paths.insert(path).second)
                documentWhere.fail("the document " + shortened(path) + " is open twice");
        }
    }
    // A number picks the document, null leaves -1 for none even with documents open, and a missing
    // field means the first one if there is any.
    if (const std::optional<Value> active = root.field("activeDocument"); active && !active->isNull()) {
        if (session.documents.empty())
            where.at("activeDocument").fail("no documents are open");
        session.activeDocument =
            intValue(*active, where.at("activeDocument"), 0, static_cast<int>(session.documents.size()) - 1);
    } else if (!active && !session.documents.empty()) {
        session.activeDocument = 0;
    }
    if (const std::optional<Value> books = root.field("books")) {
        const Where booksWhere = where.at("books");
        const std::vector<Value> array = arrayValue(*books, booksWhere);
        for (size_t i = 0; i < array.size(); ++i) {
            const Where bookWhere = booksWhere.at(i);
            // A string names a book file, which is opened; an object holds the book itself and
            // needs no format, but a path from which its name is taken.
            if (array[i].isString()) {
                session.books.push_back(
                    readBookFileAs<Value>(resolve(std::string(array[i].text()), baseFolder)));
            } else if (array[i].isObject()) {
                const std::optional<Value> path = array[i].field("path");
                if (!path)
                    bookWhere.fail("no \"path\" field");
                const std::string full = resolve(stringValue(*path, bookWhere.at("path")), baseFolder);
                // Contents of an inline book are relative to the session's folder, not to the
                // folder of the book's own path.
                session.books.push_back(readBookBody(array[i], bookWhere, full, baseFolder));
            } else {
                bookWhere.fail("expected a path or a book object");
            }
        }
    }
    return session;
}

} // namespace

// Gives the same normalised form that the readers store in the models, so the result can be
// compared with a document's path.
std::string absoluteDocumentPath(const std::string& path) {
    return absolutePath(util::toFsPath(path));
}

// The file at path is not opened: the path supplies the document's path and name and heads the
// messages.
DocumentModel readDocumentText(std::string_view json, const std::string& path) {
    const std::string full = absolutePath(util::toFsPath(path));
    return readEitherWay(
        [&]<class Value>(std::type_identity<Value>) { return readDocumentAs<Value>(json, full); });
}

DocumentModel readDocumentFile(const std::string& path) {
    const std::string full = absolutePath(util::toFsPath(path));
    return readEitherWay(
        [&]<class Value>(std::type_identity<Value>) { return readDocumentFileAs<Value>(full); });
}

BookModel readBookText(std::string_view json, const std::string& path) {
    const std::string full = absolutePath(util::toFsPath(path));
    return readEitherWay(
        [&]<class Value>(std::type_identity<Value>) { return readBookAs<Value>(json, full); });
}

BookModel readBookFile(const std::string& path) {
    const std::string full = absolutePath(util::toFsPath(path));
    return readEitherWay([&]<class Value>(std::type_identity<Value>) { return readBookFileAs<Value>(full); });
}

// baseFolder is what relative paths in the session start from. sourceName heads the messages about
// the session's own text; a fault in a separate file is reported under that file's path.
SessionModel readSessionText(std::string_view json, const std::string& baseFolder,
                             const std::string& sourceName) {
    return readEitherWay([&]<class Value>(std::type_identity<Value> kind) {
        // kind selects the overload and with it the parser; the document and book files the
        // session names are then read with the same Value.
        return withRoot(kind, json, sourceName,
                        [&](const Value& root) { return readSessionRoot(root, baseFolder, sourceName); });
    });
}

SessionModel readSessionFile(const std::string& path) {
    const std::string full = absolutePath(util::toFsPath(path));
    // Relative paths in a session file start from the folder it lies in, not from the working
    // directory.
    const std::string baseFolder = util::FolderOfPath(full);
    return readEitherWay([&]<class Value>(std::type_identity<Value> kind) {
        return withFileRoot(kind, full, [&](const Value& root) { return readSessionRoot(root, baseFolder, full); });
    });
}
