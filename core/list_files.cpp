#include "core/list_files.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <exception>
#include <iterator>
#include <memory>
#include <optional>
#include <thread>

#include "core/ansi_codepage.h"
#include "core/collation.h"
#include "core/decimal.h"
#include "core/file_bytes.h"
#include "core/list_prefetch.h"
#include "core/ordering.h"
#include "core/word_hash.h"
#include "core/word_list.h"
#include "util/file_io.h"
#include "util/side_by_side.h"
#include "util/utf.h"

namespace core {

namespace {

// Room for any int32_t in decimal, sign included.
constexpr size_t kNumberUnits = 11;

// The put functions write at `out`, which has room enough, and return the end of what they put.

// Texts here are short (a word, a mark): they are copied in pieces of fixed sizes, which the
// compiler does in place, in place of a library call for each.
char16_t* putText(char16_t* out, std::u16string_view text) {
    const char16_t* from = text.data();
    size_t left = text.size();
    for (; left >= 8; left -= 8, from += 8, out += 8)
        std::memcpy(out, from, 8 * sizeof(char16_t));
    if (left & 4) {
        std::memcpy(out, from, 4 * sizeof(char16_t));
        out += 4;
        from += 4;
    }
    if (left & 2) {
        std::memcpy(out, from, 2 * sizeof(char16_t));
        out += 2;
        from += 2;
    }
    if (left & 1)
        *out++ = *from;
    return out;
}

char16_t* putNumber(char16_t* out, int32_t value) {
    auto magnitude = static_cast<uint32_t>(value);
    if (value < 0) {
        *out++ = u'-';
        magnitude = 0u - magnitude;
    }
    // Most numbers in a list (lines, footnotes, -1) have one or two digits.
    if (magnitude < 10) {
        *out = static_cast<char16_t>(u'0' + magnitude);
        return out + 1;
    }
    if (magnitude < 100) {
        out[0] = static_cast<char16_t>(u'0' + magnitude / 10);
        out[1] = static_cast<char16_t>(u'0' + magnitude % 10);
        return out + 2;
    }
    char16_t digits[10];
    char16_t* first = std::end(digits);
    do {
        *--first = static_cast<char16_t>(u'0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    return std::copy(first, std::end(digits), out);
}

// Takes at most page.size() units: no UTF-8 sequence gives more UTF-16 units than bytes.
char16_t* putPage(char16_t* out, std::string_view page) {
    char16_t* end = out;
    for (const char c : page) {
        if (static_cast<unsigned char>(c) >= 0x80)
            return putText(out, utf8ToUtf16(page));
        *end++ = static_cast<char16_t>(c);
    }
    return end;
}

const hyphenrec* firstRecord(const TMyStringList& list, int index) {
    const Treclist* occurrences = list.occurrences(index);
    return occurrences && occurrences->count() > 0 ? occurrences->record(0) : nullptr;
}

constexpr std::u16string_view kLineEnd = u"\r\n";

// "p." page " l." line: takes at most page.size() + kPageAndLineUnits.
constexpr size_t kPageAndLineUnits = 5 + kNumberUnits;

char16_t* putPageAndLine(char16_t* out, const hyphenrec& rec) {
    out = putText(out, u"p.");
    out = putPage(out, rec.page);
    out = putText(out, u" l.");
    return putNumber(out, rec.pageline);
}

constexpr std::u16string_view kFootnoteLine = u" l.";
// The footnote's number on its page and its line: takes at most mark.size() + kFootnoteUnits.
constexpr size_t kFootnoteUnits = kFootnoteLine.size() + 2 * kNumberUnits;

// For an occurrence in a footnote, `mark`, the footnote's number on its page and the line in it.
char16_t* putFootnote(char16_t* out, const hyphenrec& rec, std::u16string_view mark) {
    if (rec.footnote == -1)
        return out;
    out = putText(out, mark);
    out = putNumber(out, rec.footnoteonpage);
    out = putText(out, kFootnoteLine);
    return putNumber(out, rec.line);
}

std::u16string decodeText(std::string_view bytes, int ansiCodePage) {
    std::u16string text;
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(bytes[i]); };
    if (bytes.size() >= 2 && (byte(0) == 0xFF && byte(1) == 0xFE)) {
        text.resize((bytes.size() - 2) / 2);
        for (size_t i = 0; i < text.size(); ++i)
            text[i] = static_cast<char16_t>(byte(2 + 2 * i) | (byte(3 + 2 * i) << 8));
    } else if (bytes.size() >= 2 && (byte(0) == 0xFE && byte(1) == 0xFF)) {
        text.resize((bytes.size() - 2) / 2);
        for (size_t i = 0; i < text.size(); ++i)
            text[i] = static_cast<char16_t>((byte(2 + 2 * i) << 8) | byte(3 + 2 * i));
    } else if (bytes.size() >= 3 && byte(0) == 0xEF && byte(1) == 0xBB && byte(2) == 0xBF) {
        text = utf8ToUtf16(bytes.substr(3));
    } else if (isValidUtf8(bytes)) {
        // The system's 8-bit code page is UTF-8 here.
        text = utf8ToUtf16(bytes);
    } else {
        // Not UTF-8: an older list, written in the Windows code page of its maker's locale.
        text = AnsiToUtf16(bytes, ansiCodePage);
    }
    return text;
}

// The first CR, LF or NUL from pos on, or end. Units below 14 are rare in text, so four units
// at a time are tested for one and only a block that has one is looked at closely.
const char16_t* skipText(const char16_t* pos, const char16_t* end) {
    constexpr uint64_t kLanes = 0x0001000100010001;
    constexpr uint64_t kLaneSigns = kLanes * 0x8000;
    while (end - pos >= 4) {
        uint64_t block;
        std::memcpy(&block, pos, sizeof block);
        if (((block - kLanes * 14) & ~block & kLaneSigns) != 0)
            break;
        pos += 4;
    }
    while (pos != end && *pos != u'\r' && *pos != u'\n' && *pos != u'\0')
        ++pos;
    return pos;
}

// Hands out the lines of a text one at a time; a line ends at CR LF, CR or LF, and the text
// ends at its first NUL.
class LineReader final {
public:
    explicit LineReader(std::u16string_view text) : m_pos(text.data()), m_end(text.data() + text.size()) {}

    bool next(std::u16string_view& line) {
        if (m_pos == m_end || *m_pos == u'\0')
            return false;
        const char16_t* end = skipText(m_pos, m_end);
        line = std::u16string_view(m_pos, static_cast<size_t>(end - m_pos));
        if (end == m_end || *end == u'\0') {
            m_pos = end;
            return true;
        }
        if (*end == u'\r' && end + 1 != m_end && end[1] == u'\n')
            ++end;
        m_pos = end + 1;
        return true;
    }

private:
    const char16_t* m_pos;
    const char16_t* m_end;
};

// The text a merged reading takes its pairs from: a text in memory, or the UTF-16LE units of an
// open file after its byte-order mark.
struct TextSource {
    std::u16string_view text; ///< in memory, when fd < 0
    int fd = -1;
    size_t pieceUnits = 0; ///< of the file, read at a time
};

constexpr int64_t kByteOrderMarkBytes = 2;

// No place in a text: no limit, no split.
constexpr size_t kNoUnit = SIZE_MAX;

// A read of a list file failed, or the file grew beyond any list.
struct ListReadFailed final : std::exception {};

// Hands out the lines of a text two at a time, as LineReader hands them out. A file's text is
// read a piece at a time into a buffer of the reader's own, reused: a pair cut by a piece's end
// is carried over to the next (a pair longer than the buffer grows it), so the whole text never
// needs fresh memory at once.
class PairReader final {
public:
    /// From unit `from` of the source's text on.
    PairReader(const TextSource& source, size_t from) : m_fd(source.fd) {
        if (m_fd < 0) {
            m_begin = source.text.data();
            m_pos = m_begin + from;
            m_end = m_begin + source.text.size();
            m_atEnd = true;
            return;
        }
        m_capacity = std::max<size_t>(source.pieceUnits, 1);
        m_storage = std::make_unique_for_overwrite<char16_t[]>(m_capacity);
        m_begin = m_pos = m_end = m_storage.get();
        m_beginUnit = from;
    }

    /// The next two lines, valid until the next call; false when the text ends before both.
    bool next(std::u16string_view& first, std::u16string_view& second) {
        for (;;) {
            const char16_t* pos = m_pos;
            Line got = line(pos, first);
            if (got == Line::Whole)
                got = line(pos, second);
            if (got == Line::Whole) {
                m_pos = pos;
                return true;
            }
            if (got == Line::Ended)
                return false;
            readMore();
        }
    }
    /// The next line when the buffer holds it whole, else empty; reads nothing.
    std::u16string_view peek() const {
        const char16_t* pos = m_pos;
        std::u16string_view text;
        return line(pos, text) == Line::Whole ? text : std::u16string_view();
    }
    /// Where the next line starts, in units from the text's start.
    size_t position() const { return m_beginUnit + static_cast<size_t>(m_pos - m_begin); }
    /// Reads no further than unit `unit` until a pair goes past it.
    void readUpTo(size_t unit) { m_readLimit = unit; }

private:
    enum class Line { Whole, Ended, Cut };

    // The line at pos, pos moved past its end; Cut when the buffer ends before the line does.
    Line line(const char16_t*& pos, std::u16string_view& text) const {
        if (pos == m_end)
            return m_atEnd ? Line::Ended : Line::Cut;
        if (*pos == u'\0')
            return Line::Ended;
        const char16_t* end = skipText(pos, m_end);
        // A CR last in the buffer may be the first half of a CR LF.
        if (!m_atEnd && (end == m_end || (*end == u'\r' && end + 1 == m_end)))
            return Line::Cut;
        text = std::u16string_view(pos, static_cast<size_t>(end - pos));
        if (end == m_end || *end == u'\0') {
            pos = end;
            return Line::Whole;
        }
        if (*end == u'\r' && end + 1 != m_end && end[1] == u'\n')
            ++end;
        pos = end + 1;
        return Line::Whole;
    }

    // Moves what is not handed out yet to the buffer's start and reads on after it: at least
    // one byte, or the end of the file.
    void readMore() {
        const auto handedOut = static_cast<size_t>(m_pos - m_begin);
        const size_t kept = m_bytes - 2 * handedOut;
        char16_t* storage = m_storage.get();
        if (2 * m_capacity - kept < 2) {
            auto grown = std::make_unique_for_overwrite<char16_t[]>(2 * m_capacity);
            std::memcpy(grown.get(), m_pos, kept);
            m_storage = std::move(grown);
            m_capacity *= 2;
            storage = m_storage.get();
        } else if (handedOut > 0) {
            std::memmove(storage, m_pos, kept);
        }
        m_beginUnit += handedOut;
        m_bytes = kept;
        const int64_t offset =
            kByteOrderMarkBytes + 2 * static_cast<int64_t>(m_beginUnit) + static_cast<int64_t>(kept);
        size_t wanted = 2 * m_capacity - kept;
        if (m_readLimit != kNoUnit) {
            const int64_t limit = kByteOrderMarkBytes + 2 * static_cast<int64_t>(m_readLimit);
            if (offset < limit)
                wanted = std::min(wanted, static_cast<size_t>(limit - offset));
        }
        const int64_t got = util::ReadAt(m_fd, reinterpret_cast<char*>(storage) + kept, wanted, offset);
        if (got < 0 || offset + got > kMaxListFileBytes)
            throw ListReadFailed();
        m_atEnd = got == 0;
        m_bytes += static_cast<size_t>(got);
        m_begin = m_pos = storage;
        m_end = storage + m_bytes / 2;
    }

    int m_fd;
    std::unique_ptr<char16_t[]> m_storage;
    size_t m_capacity = 0; ///< in units
    size_t m_bytes = 0;    ///< read into the storage; an odd one waits for its unit's other half
    const char16_t* m_begin = nullptr;
    const char16_t* m_pos = nullptr;
    const char16_t* m_end = nullptr;
    size_t m_beginUnit = 0; ///< the text's unit at m_begin
    size_t m_readLimit = kNoUnit;
    bool m_atEnd = false;
};

// The lines of a text, at least: the larger of its counts of CR and of LF, exact for a text
// of CR LF or of one kind of line end. Counted in fixed blocks, which the compiler vectorises.
size_t countLinesAtLeast(std::u16string_view text) {
    constexpr size_t kBlock = 4096;
    size_t lineFeeds = 0;
    size_t returns = 0;
    size_t pos = 0;
    for (; text.size() - pos >= kBlock; pos += kBlock) {
        uint16_t blockLineFeeds = 0;
        uint16_t blockReturns = 0;
        for (size_t i = pos; i < pos + kBlock; ++i) {
            blockLineFeeds = static_cast<uint16_t>(blockLineFeeds + (text[i] == u'\n'));
            blockReturns = static_cast<uint16_t>(blockReturns + (text[i] == u'\r'));
        }
        lineFeeds += blockLineFeeds;
        returns += blockReturns;
    }
    for (; pos < text.size(); ++pos) {
        lineFeeds += text[pos] == u'\n';
        returns += text[pos] == u'\r';
    }
    return std::max(lineFeeds, returns) + 1;
}

// A page name as read (UTF-16) as a record holds it; a plain one needs no conversion.
PageName pageNameOf(std::u16string_view page) {
    if (std::all_of(page.begin(), page.end(), [](char16_t unit) { return unit < 0x80; }))
        return std::string(page.begin(), page.end());
    return utf16ToUtf8(page);
}

// A record line's fields as read, the page name still where it lies in the text.
struct RecordFields {
    int32_t story, line, footnote, footnoteonpage, table, cell, pageline, bookdoc, inlineframe;
    std::u16string_view page;

    bool isNoLocation() const {
        return story == 0 && line == 0 && footnote == -1 && footnoteonpage == -1 && table == -1 && cell == -1 &&
               page.empty() && pageline == -1 && bookdoc == -1 && inlineframe == -1;
    }

    void putInto(hyphenrec& rec) const {
        rec.story = story;
        rec.line = line;
        rec.footnote = footnote;
        rec.footnoteonpage = footnoteonpage;
        rec.table = table;
        rec.cell = cell;
        rec.page = pageNameOf(page);
        rec.pageline = pageline;
        rec.bookdoc = bookdoc;
        rec.inlineframe = inlineframe;
    }
};

// ReadRecordLine's reading: the page name is what lies between the sixth ":" from the left and
// the third from the right.
bool readRecordFields(std::u16string_view line, RecordFields& fields) {
    const char16_t* pos = line.data();
    const char16_t* const last = pos + line.size();
    int32_t leading[6];
    for (int32_t& field : leading) {
        pos = parseDecimalPrefix(pos, last, field);
        if (pos == nullptr || pos == last || *pos != u':')
            return false;
        ++pos;
    }
    // The last three fields, read from the right: each is the digits (and sign) before the
    // end or before the previous colon found.
    const char16_t* const restBegin = pos;
    int32_t trailing[3];
    const char16_t* end = last;
    for (int f = 2; f >= 0; --f) {
        const char16_t* start = end;
        while (start != restBegin && start[-1] >= u'0' && start[-1] <= u'9')
            --start;
        if (start != restBegin && start[-1] == u'-')
            --start;
        if (start == restBegin || start[-1] != u':' ||
            !parseDecimal(std::u16string_view(start, static_cast<size_t>(end - start)), trailing[f]))
            return false;
        end = start - 1;
    }
    fields = {leading[0], leading[1], leading[2], leading[3], leading[4], leading[5],
              trailing[0], trailing[1], trailing[2], std::u16string_view(restBegin, static_cast<size_t>(end - restBegin))};
    return true;
}

const hyphenrec kNoLocation{0, 0, -1, -1, -1, -1, "", -1, -1, -1};

// Each distinct word of a text once, numbered in the order first seen, copied into storage of
// its own: the text may be a piece that the next one replaces. A slot holds the word's first
// units, so that looking up a short word reads its slot alone, not the storage.
class DistinctWords final {
public:
    /// Room for about `expected` words before the table grows.
    explicit DistinctWords(size_t expected = 0)
        : m_table(std::bit_ceil(std::max<size_t>(1024, 2 * expected))),
          m_blockUnits(std::clamp(expected * kUnitsPerWordGuess, kBlockUnits, kLargeBlockUnits)) {
        // As many as the table takes before it grows: room not filled is never touched.
        m_words.reserve(m_table.size() / 2);
    }

    static uint32_t hashOf(std::u16string_view word) {
        return static_cast<uint32_t>(HashUnits(word));
    }
    /// Asks for the word's slot ahead of its lookup.
    void prefetch(uint32_t hash) const { __builtin_prefetch(&m_table[hash & (m_table.size() - 1)]); }

    uint32_t idOf(std::u16string_view word) { return idOf(word, hashOf(word)); }
    uint32_t idOf(std::u16string_view word, uint32_t hash) {
        const size_t mask = m_table.size() - 1;
        size_t slot = hash & mask;
        const size_t headUnits = std::min(word.size(), kHeadUnits);
        for (; m_table[slot].idPlusOne != 0; slot = (slot + 1) & mask) {
            const Slot& s = m_table[slot];
            if (s.hash == hash && s.length == word.size() &&
                std::memcmp(s.head, word.data(), headUnits * sizeof(char16_t)) == 0 &&
                (word.size() <= kHeadUnits || this->word(s.idPlusOne - 1).substr(kHeadUnits) == word.substr(kHeadUnits)))
                return s.idPlusOne - 1;
        }
        const auto id = static_cast<uint32_t>(count());
        m_words.push_back(keep(word));
        Slot& made = m_table[slot];
        made.hash = hash;
        made.idPlusOne = id + 1;
        made.length = static_cast<uint32_t>(word.size());
        std::copy_n(word.data(), headUnits, made.head);
        if (count() * 2 > m_table.size())
            grow();
        return id;
    }
    size_t count() const { return m_words.size(); }
    std::u16string_view word(uint32_t id) const { return m_words[id]; }
    /// Where the word's place in storage is kept, to be fetched ahead of word(id).
    const void* wordAddress(uint32_t id) const { return &m_words[id]; }
    /// After the last lookup: gives the table's memory back; the words stay.
    void releaseTable() { Table().swap(m_table); }
    /// Gives all memory back; no word is asked for again.
    void release() { *this = DistinctWords(); }

private:
    // Most hyphenated words fit whole.
    static constexpr size_t kHeadUnits = 18;
    // The words are copied into blocks that never move, so that growing copies nothing: small
    // ones for a few words, large storage (on huge pages, see allocateLarge) for many.
    static constexpr size_t kBlockUnits = size_t{1} << 15;
    static constexpr size_t kLargeBlockUnits = size_t{1} << 20;
    static constexpr size_t kUnitsPerWordGuess = 8;
    using Block = std::vector<char16_t, LargeAllocator<char16_t>>;
    struct Slot {
        uint32_t hash = 0;
        uint32_t idPlusOne = 0;
        uint32_t length = 0;
        char16_t head[kHeadUnits] = {};
    };
    static_assert(sizeof(Slot) == 48);
    using Table = std::vector<Slot, LargeAllocator<Slot>>;

    void grow() {
        Table grown(m_table.size() * 2);
        for (const Slot& s : m_table) {
            if (s.idPlusOne == 0)
                continue;
            size_t to = s.hash & (grown.size() - 1);
            while (grown[to].idPlusOne != 0)
                to = (to + 1) & (grown.size() - 1);
            grown[to] = s;
        }
        m_table = std::move(grown);
    }

    std::u16string_view keep(std::u16string_view word) {
        if (word.size() > m_room) {
            const size_t units = std::max(m_blockUnits, word.size());
            m_blocks.emplace_back(units);
            m_room = units;
            m_free = m_blocks.back().data();
        }
        const std::u16string_view kept(m_free, word.size());
        std::copy(word.begin(), word.end(), m_free);
        m_free += word.size();
        m_room -= word.size();
        return kept;
    }

    Table m_table;
    std::vector<std::u16string_view, LargeAllocator<std::u16string_view>> m_words;
    size_t m_blockUnits;
    std::vector<Block> m_blocks;
    char16_t* m_free = nullptr; ///< in the last block
    size_t m_room = 0;
};

// A pair's record kept for the merge: its fields with the page name as a number among the few
// names of its part.
struct ReadPair {
    int32_t story, line, footnote, footnoteonpage, table, cell, pageline, bookdoc, inlineframe;
    uint32_t page;

    static ReadPair of(const RecordFields& f, uint32_t page) {
        return {f.story, f.line,     f.footnote, f.footnoteonpage, f.table,
                f.cell,  f.pageline, f.bookdoc,  f.inlineframe,    page};
    }
};

// The read pairs' records, a million of them, in half the room: each field in 16 bits, one more
// than its value so that -1 fits, where all of a record's fields fit, as they nearly always do;
// a record with a larger field is kept whole beside, and its slot holds where.
class ReadPairs final {
public:
    void reserve(size_t count) { m_narrow.reserve(count); }
    size_t size() const { return m_narrow.size(); }
    size_t capacity() const { return m_narrow.capacity(); }

    void push_back(const ReadPair& pair) {
        const int32_t page = static_cast<int32_t>(std::min<uint32_t>(pair.page, kWide)) - 1;
        const int32_t fields[kFields] = {pair.story, pair.line,     pair.footnote, pair.footnoteonpage, pair.table,
                                         pair.cell,  pair.pageline, pair.bookdoc,  pair.inlineframe,    page};
        Narrow narrow;
        for (size_t f = 0; f < kFields; ++f) {
            if (fields[f] < -1 || fields[f] >= kWide - 1) {
                const auto at = static_cast<uint32_t>(m_wide.size());
                m_wide.push_back(pair);
                narrow = {kWide, static_cast<uint16_t>(at), static_cast<uint16_t>(at >> 16)};
                m_narrow.push_back(narrow);
                return;
            }
            narrow[f] = static_cast<uint16_t>(fields[f] + 1);
        }
        m_narrow.push_back(narrow);
    }
    ReadPair operator[](size_t p) const {
        const Narrow& n = m_narrow[p];
        if (n[0] == kWide)
            return m_wide[n[1] | (uint32_t{n[2]} << 16)];
        const auto field = [&n](size_t f) { return int32_t{n[f]} - 1; };
        return {field(0), field(1), field(2), field(3), field(4), field(5), field(6), field(7), field(8),
                uint32_t{n[9]}};
    }
    /// Where pair p lies, to be fetched ahead of use.
    const void* address(size_t p) const { return &m_narrow[p]; }

private:
    static constexpr size_t kFields = 10;
    static constexpr uint16_t kWide = UINT16_MAX;
    using Narrow = std::array<uint16_t, kFields>;
    std::vector<Narrow, LargeAllocator<Narrow>> m_narrow;
    std::vector<ReadPair> m_wide;
};

// A pair's word and whether its record has a location, apart from the record: the passes that
// group the pairs read these alone.
struct PairWord {
    uint32_t word : 31;   ///< kEmptyWord for the empty word, which no table holds
    uint32_t located : 1; ///< 0 for kNoLocationRecord
};
constexpr uint32_t kEmptyWord = (uint32_t{1} << 31) - 1;
using PairWords = std::vector<PairWord, LargeAllocator<PairWord>>;

// The number in `table` of each of `count` words (wordAt(i)), none of them empty. Each word's
// slot is asked for a few words ahead of its lookup.
template <class WordAt>
std::vector<int32_t> numberWords(DistinctWords& table, uint32_t count, WordAt wordAt) {
    constexpr uint32_t kAhead = 4;
    uint32_t hashes[kAhead] = {};
    for (uint32_t i = 0; i < std::min(kAhead, count); ++i)
        table.prefetch(hashes[i] = DistinctWords::hashOf(wordAt(i)));
    std::vector<int32_t> numbers(count);
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t hash = hashes[i % kAhead];
        if (i + kAhead < count)
            table.prefetch(hashes[i % kAhead] = DistinctWords::hashOf(wordAt(i + kAhead)));
        numbers[i] = static_cast<int32_t>(table.idOf(wordAt(i), hash));
    }
    return numbers;
}

// What one reader gathers from its part of a text: the pairs in file order, their distinct
// words lowercased (as LowercaseWord does it: words differing only in case share an entry),
// and their page names. The merge releases what it no longer reads as it goes, so that the
// records it makes take that memory rather than fresh pages.
struct PartRead {
    DistinctWords words;
    ReadPairs pairs;
    PairWords pairWords; ///< per pair
    DistinctWords pages;
    std::vector<PageName> pageNames; ///< per page, as a record holds it (namePages)
    uint32_t lastPage = UINT32_MAX;

    /// The page's number; the pairs of a page mostly follow one another.
    uint32_t pageOf(std::u16string_view page) {
        if (lastPage == UINT32_MAX || pages.word(lastPage) != page)
            lastPage = pages.idOf(page);
        return lastPage;
    }
    /// After the last pageOf.
    void namePages() {
        pageNames.resize(pages.count());
        for (uint32_t p = 0; p < pages.count(); ++p)
            pageNames[p] = pageNameOf(pages.word(p));
    }
};

std::unique_ptr<hyphenrec> makeRecord(const ReadPair& pair, const PageName& page) {
    return std::make_unique<hyphenrec>(hyphenrec{pair.story, pair.line, pair.footnote, pair.footnoteonpage,
                                                 pair.table, pair.cell, page, pair.pageline, pair.bookdoc,
                                                 pair.inlineframe});
}

// The read pairs merged as SortAndMerge merges the list of one entry per pair: the pairs of
// words equal under the collation (once lowercased) become one entry, spelled as the first of
// them and holding their records in file order; empty words are left out. Ranking the distinct
// words gives the same groups and order as ranking every entry. The records are made entry by
// entry in the list's final order, so that the passes over the list find them side by side.
void mergePairs(TMyStringList& list, PartRead& first, PartRead* second, const WordCollator& collator) {
    // Each lowercased word once, numbered as an entry: the first part's words take in the
    // second's, mostly the same ones.
    DistinctWords& lowercase = first.words;
    std::vector<int32_t> secondEntries;
    if (second) {
        secondEntries = numberWords(lowercase, static_cast<uint32_t>(second->words.count()),
                                    [&](uint32_t w) { return second->words.word(w); });
        second->words.release();
    }
    // The records made below take the memory of the tables and of what is released above.
    lowercase.releaseTable();
    // Every pair in file order with the entry of its word, -1 for the empty word.
    const auto forEachPair = [&](auto visit) {
        for (const PairWord pair : first.pairWords)
            visit(pair, pair.word == kEmptyWord ? -1 : static_cast<int32_t>(pair.word));
        if (second)
            for (const PairWord pair : second->pairWords)
                visit(pair, pair.word == kEmptyWord ? -1 : secondEntries[pair.word]);
    };
    // The part that read pair p, p then counted within it.
    const auto partOf = [&, firstCount = first.pairs.size()](size_t& p) -> const PartRead& {
        if (p < firstCount)
            return first;
        p -= firstCount;
        return *second;
    };

    // The lowercased words are distinct already. Their keys, and those of the last ordering
    // step, are made half on a thread with a collator of its own.
    const auto loweredWord = [&lowercase](size_t l) { return lowercase.word(static_cast<uint32_t>(l)); };
    const WordCollator beside(collator.localeName());
    const std::vector<uint32_t> ranks = RanksOfKeys(MakeSortKeys(
        lowercase.count(), [&](size_t l, std::u16string& word) { word = loweredWord(l); }, collator, &beside));
    const uint32_t groups = ranks.empty() ? 0 : *std::max_element(ranks.begin(), ranks.end()) + 1;

    // Per group, its spelling and (counted, then placed) its located pairs in file order.
    std::vector<int32_t> spelling(groups, -1);
    std::vector<size_t> start(size_t{groups} + 1, 0);
    forEachPair([&](PairWord pair, int32_t entry) {
        if (entry < 0)
            return;
        const uint32_t group = ranks[static_cast<size_t>(entry)];
        if (spelling[group] < 0)
            spelling[group] = entry;
        start[group + 1] += pair.located;
    });
    for (size_t g = 1; g <= groups; ++g)
        start[g] += start[g - 1];
    std::vector<uint32_t> located(start[groups]);
    {
        std::vector<size_t> next(start.begin(), start.end() - 1);
        uint32_t p = 0;
        forEachPair([&](PairWord pair, int32_t entry) {
            if (pair.located && entry >= 0)
                located[next[ranks[static_cast<size_t>(entry)]]++] = p;
            ++p;
        });
    }
    for (PartRead* part : {&first, second})
        if (part)
            PairWords().swap(part->pairWords);

    // The groups in collation order, then as UnbrokenWordOrder of their spellings puts them.
    // The keys are released before the records are made, which take their room.
    std::vector<int> order(groups);
    for (uint32_t group = 0; group < groups; ++group)
        order[group] = static_cast<int>(group);
    {
        const UnbrokenWordKeys unbrokenKeys(lowercase.count(), loweredWord, collator, &beside);
        const auto spellingOf = [&](int group) {
            return static_cast<size_t>(spelling[static_cast<size_t>(group)]);
        };
        unbrokenKeys.sortStable(order, spellingOf);
    }

    // The words and occurrences of the entries order[from] .. order[to - 1].
    std::vector<std::u16string> spellings(groups);
    std::vector<std::unique_ptr<Treclist>> made(groups);
    const auto make = [&](size_t from, size_t to) {
        constexpr size_t kAhead = 8;
        // The spellings lie in no order: each is asked for ahead, where it is kept a step
        // before its units.
        const auto spellingAt = [&](size_t i) {
            return static_cast<uint32_t>(spelling[static_cast<size_t>(order[i])]);
        };
        for (size_t i = from; i < to; ++i) {
            if (i + 2 * kAhead < to)
                __builtin_prefetch(lowercase.wordAddress(spellingAt(i + 2 * kAhead)));
            if (i + kAhead < to)
                __builtin_prefetch(lowercase.word(spellingAt(i + kAhead)).data());
            const auto g = static_cast<size_t>(order[i]);
            spellings[i] = lowercase.word(spellingAt(i));
            if (start[g] == start[g + 1])
                continue;
            auto occurrences = std::make_unique<Treclist>();
            occurrences->reserve(static_cast<int>(start[g + 1] - start[g]));
            for (size_t k = start[g]; k < start[g + 1]; ++k) {
                // The pairs lie in file order: each is asked for ahead.
                if (k + 2 * kAhead < located.size()) {
                    size_t ahead = located[k + 2 * kAhead];
                    __builtin_prefetch(partOf(ahead).pairs.address(ahead));
                }
                size_t p = located[k];
                const PartRead& part = partOf(p);
                const ReadPair pair = part.pairs[p];
                occurrences->add(makeRecord(pair, part.pageNames[pair.page]));
            }
            made[i] = std::move(occurrences);
        }
    };
    // Two threads make the records, each for the entries of about half of them.
    size_t split = 0;
    for (size_t records = 0; split < groups && 2 * records < located.size(); ++split)
        records += start[static_cast<size_t>(order[split]) + 1] - start[static_cast<size_t>(order[split])];
    util::RunSideBySide([&] { make(0, split); }, [&] { make(split, groups); });

    list.reserve(static_cast<int>(groups));
    for (size_t i = 0; i < groups; ++i)
        list.add(std::move(spellings[i]), std::move(made[i]));
    list.markMerged(&collator);
}

struct MergeInto {
    int& hyphenationCount;
    const WordCollator& collator;
};

enum class PairsEnd { Text, Unreadable, StopPoint };

// `word` lowercased by `lower` (LowercaseTable) into `room` (grown as needed), and the hash of
// what it gives (DistinctWords::hashOf).
uint32_t lowercased(std::u16string_view word, const char16_t* lower, std::vector<char16_t>& room,
                    std::u16string_view& lowered) {
    if (room.size() < word.size())
        room.resize(2 * word.size());
    char16_t* out = room.data();
    lowered = {out, word.size()};
    return static_cast<uint32_t>(HashUnits(word.size(), [&](size_t i) { return out[i] = lower[word[i]]; }));
}

// Reads pairs from the first (`word`, `recordLine`) on, until the text ends, a record line is
// unreadable, or a pair ends at unit `stopAt`.
PairsEnd readPairs(PairReader& lines, std::u16string_view word, std::u16string_view recordLine, size_t stopAt,
                   PartRead& part) {
    RecordFields fields;
    const char16_t* lower = LowercaseTable();
    std::vector<char16_t> room(64);
    std::vector<char16_t> aheadRoom(64);
    std::u16string_view lowered;
    uint32_t hash = lowercased(word, lower, room, lowered);
    part.words.prefetch(hash);
    for (;;) {
        // The next pair's word is lowercased, hashed and its slot fetched while this pair is
        // read: a lookup in a large table waits for memory.
        const std::u16string_view ahead = lines.peek();
        std::u16string_view aheadLowered;
        const uint32_t aheadHash = lowercased(ahead, lower, aheadRoom, aheadLowered);
        part.words.prefetch(aheadHash);
        if (!readRecordFields(recordLine, fields))
            return PairsEnd::Unreadable;
        part.pairs.push_back(ReadPair::of(fields, part.pageOf(fields.page)));
        part.pairWords.push_back(
            {lowered.empty() ? kEmptyWord : part.words.idOf(lowered, hash), !fields.isNoLocation()});
        if (lines.position() == stopAt)
            return PairsEnd::StopPoint;
        if (!lines.next(word, recordLine))
            return PairsEnd::Text;
        // The same units where peek saw them are the same word, unless the buffer moved.
        if (word.data() == ahead.data() && word.size() == ahead.size()) {
            room.swap(aheadRoom); // the rooms' units stay where they are
            lowered = aheadLowered;
            hash = aheadHash;
        } else {
            hash = lowercased(word, lower, room, lowered);
        }
    }
}

// Where the distinct words' table starts: the words of a long list repeat, so most pairs find
// their word already there.
constexpr size_t kPairsPerWordGuess = 8;

// A text at least this long is read in two halves at the same time.
constexpr size_t kSplitUnits = size_t{1} << 16;

// The pairs of the text from unit `from` on, read on a thread of its own.
class SecondHalf final {
public:
    SecondHalf(const TextSource& source, size_t from, size_t pairsExpected, size_t wordsExpected)
        : m_thread([this, source, from, pairsExpected, wordsExpected] {
              try {
                  m_part.words = DistinctWords(wordsExpected);
                  m_part.pairs.reserve(pairsExpected);
                  m_part.pairWords.reserve(pairsExpected);
                  PairReader lines(source, from);
                  std::u16string_view word;
                  std::u16string_view recordLine;
                  if (lines.next(word, recordLine))
                      m_end = readPairs(lines, word, recordLine, kNoUnit, m_part);
                  m_part.namePages();
              } catch (...) {
                  m_failed = std::current_exception();
              }
          }) {}
    ~SecondHalf() {
        if (m_thread.joinable())
            m_thread.join();
    }
    SecondHalf(const SecondHalf&) = delete;
    SecondHalf& operator=(const SecondHalf&) = delete;

    /// Waits for the reading; how it ended.
    PairsEnd finish() {
        m_thread.join();
        if (m_failed)
            std::rethrow_exception(m_failed);
        return m_end;
    }
    PartRead& part() { return m_part; }

private:
    PartRead m_part;
    PairsEnd m_end = PairsEnd::Text;
    std::exception_ptr m_failed;
    std::thread m_thread;
};

// Where the second half of a text of `units` starts, found in `window`, the units from
// `windowStart` on around the middle: the line start after the first LF from the middle on, or
// the next line start when the line there has a record's shape and the one before it does not,
// so that the second half starts a pair. kNoUnit: none in the window.
size_t splitPoint(std::u16string_view window, size_t windowStart, size_t units) {
    const size_t middle = units / 2;
    if (middle < windowStart)
        return kNoUnit;
    const size_t lineFeed = window.find(u'\n', middle - windowStart);
    if (lineFeed == std::u16string_view::npos || windowStart + lineFeed + 1 >= units)
        return kNoUnit;
    const size_t split = lineFeed + 1;
    const size_t beforeEnd = lineFeed > 0 && window[lineFeed - 1] == u'\r' ? lineFeed - 1 : lineFeed;
    const size_t beforeStart =
        beforeEnd == 0 ? std::u16string_view::npos : window.find_last_of(u"\r\n", beforeEnd - 1);
    const size_t afterEnd = window.find_first_of(u"\r\n", split);
    // Only whole lines tell; the step needs the line end after the next line whole too.
    if ((beforeStart == std::u16string_view::npos && windowStart > 0) ||
        afterEnd == std::u16string_view::npos || afterEnd + 1 == window.size())
        return windowStart + split;
    const size_t lineStart = beforeStart == std::u16string_view::npos ? 0 : beforeStart + 1;
    if (!HasRecordShape(window.substr(split, afterEnd - split)) ||
        HasRecordShape(window.substr(lineStart, beforeEnd - lineStart)))
        return windowStart + split;
    const size_t next = afterEnd + (window[afterEnd] == u'\r' && window[afterEnd + 1] == u'\n' ? 2 : 1);
    return windowStart + next < units ? windowStart + next : windowStart + split;
}

// splitPoint for the source's text of `units` (a file's as it was opened).
size_t splitPoint(const TextSource& source, size_t units) {
    if (units < kSplitUnits)
        return kNoUnit;
    if (source.fd < 0)
        return splitPoint(source.text, 0, units);
    // Lines are short: the middle's neighbours lie close to it.
    constexpr size_t kReach = 2048;
    const size_t windowStart = units / 2 - kReach;
    std::u16string window(2 * kReach, u'\0');
    const int64_t got = util::ReadAt(source.fd, window.data(), 2 * window.size(),
                                     kByteOrderMarkBytes + 2 * static_cast<int64_t>(windowStart));
    if (got < 0)
        return kNoUnit;
    window.resize(static_cast<size_t>(got) / 2);
    return splitPoint(window, windowStart, units);
}

// The pairs of a work file of about `units` from the first (`word`, `recordLine`) of `lines` on,
// merged. An unreadable record line gives false and leaves the list empty: the words read are
// lowercased, so the pairs before it are read again unmerged. A large text is read in two
// halves at once, each by its own reader: the second from splitPoint on, counted only when the
// reading of the first ends a pair right there.
bool loadMergedPairs(TMyStringList& list, const TextSource& source, size_t units, PairReader& lines,
                     std::u16string_view word, std::u16string_view recordLine, const MergeInto& merge) {
    // Room for pairs of a short word and a record line, so that a usual work file needs no
    // more and its lines need not be counted first; shorter pairs grow the room.
    constexpr size_t kUsualPairUnits = 40;
    const size_t pairsExpected = units / kUsualPairUnits + 1;
    // The words of a list recur all through it: each half meets most of them.
    const size_t wordsExpected = pairsExpected / kPairsPerWordGuess;
    const size_t split = splitPoint(source, units);
    lines.readUpTo(split);
    std::optional<SecondHalf> second;
    if (split != kNoUnit)
        second.emplace(source, split, pairsExpected / 2 + 1, wordsExpected);
    PartRead first;
    first.words = DistinctWords(wordsExpected);
    first.pairs.reserve(split != kNoUnit ? pairsExpected / 2 + 1 : pairsExpected);
    first.pairWords.reserve(first.pairs.capacity());
    PairsEnd ended = readPairs(lines, word, recordLine, split, first);
    first.namePages();
    PartRead* secondPart = nullptr;
    if (ended == PairsEnd::StopPoint) {
        ended = second->finish();
        secondPart = &second->part();
    }
    if (ended == PairsEnd::Unreadable)
        return false;
    merge.hyphenationCount = static_cast<int>(first.pairs.size() + (secondPart ? secondPart->pairs.size() : 0));
    mergePairs(list, first, secondPart, merge.collator);
    return true;
}

bool loadText(TMyStringList& list, std::u16string_view text, const MergeInto* merge = nullptr) {
    LineReader lines(text);
    std::u16string_view word;
    std::u16string_view recordLine;
    if (!lines.next(word))
        return true;
    const bool hasSecond = lines.next(recordLine);
    if (!hasSecond || !HasRecordShape(recordLine)) {
        // Not a work file: a plain list, one entry per non-empty line.
        if (!word.empty())
            list.add(std::u16string(word));
        for (std::u16string_view line = recordLine; hasSecond; ) {
            if (!line.empty())
                list.add(std::u16string(line));
            if (!lines.next(line))
                break;
        }
        return true;
    }
    if (merge) {
        const TextSource source{text};
        PairReader pairs(source, 0);
        pairs.next(word, recordLine);
        if (loadMergedPairs(list, source, text.size(), pairs, word, recordLine, *merge))
            return true;
        // An unreadable record line: the pairs before it as read, unmerged.
    }
    // Two lines a pair; growing the list as it fills would move every entry twice.
    const size_t pairsAtLeast = std::min<size_t>(countLinesAtLeast(text) / 2, INT32_MAX);
    list.reserve(static_cast<int>(pairsAtLeast));
    hyphenrec rec;
    for (;;) {
        if (!ReadRecordLine(recordLine, rec))
            return false;
        if (rec == kNoLocation) {
            list.add(std::u16string(word));
        } else {
            auto occurrences = std::make_unique<Treclist>();
            occurrences->add(std::make_unique<hyphenrec>(std::move(rec)));
            list.add(std::u16string(word), std::move(occurrences));
        }
        if (!lines.next(word) || !lines.next(recordLine))
            return true;
    }
}

} // namespace

namespace {

// The word and its record line (kNoLocationRecord without a record).
void putWorkFilePair(Utf16Output& out, const std::u16string& word, const hyphenrec* rec) {
    if (!rec) {
        char16_t* p = out.room(word.size() + kNoLocationRecord.size() + 2 * kLineEnd.size());
        p = putText(p, word);
        p = putText(p, kLineEnd);
        p = putText(p, kNoLocationRecord);
        out.commit(putText(p, kLineEnd));
        return;
    }
    char16_t* p = out.room(word.size() + rec->page.size() + 9 * (kNumberUnits + 1) + 2 * kLineEnd.size());
    p = putText(p, word);
    p = putText(p, kLineEnd);
    for (const int32_t field : {rec->story, rec->line, rec->footnote, rec->footnoteonpage, rec->table, rec->cell}) {
        p = putNumber(p, field);
        *p++ = u':';
    }
    p = putPage(p, rec->page);
    for (const int32_t field : {rec->pageline, rec->bookdoc, rec->inlineframe}) {
        *p++ = u':';
        p = putNumber(p, field);
    }
    out.commit(putText(p, kLineEnd));
}

constexpr std::u16string_view kPerPageFootnote = u"; fn.";
constexpr std::u16string_view kPerPageInline = u" (in inlinr)";
constexpr size_t kPerPageLocationUnits =
    kPageAndLineUnits + kPerPageFootnote.size() + kFootnoteUnits + kPerPageInline.size();

char16_t* putPerPageLocation(char16_t* p, const hyphenrec& rec) {
    p = putPageAndLine(p, rec);
    p = putFootnote(p, rec, kPerPageFootnote);
    if (rec.inlineframe != -1)
        p = putText(p, kPerPageInline);
    return p;
}

void putPerPageLine(Utf16Output& out, const std::u16string& word, const hyphenrec& rec) {
    char16_t* p = putPerPageLocation(out.room(rec.page.size() + word.size() + kPerPageLocationUnits + 1 + kLineEnd.size()), rec);
    *p++ = u'\t';
    p = putText(p, word);
    out.commit(putText(p, kLineEnd));
}

} // namespace

void writeWorkFileText(const TMyStringList& list, Utf16Output& out) {
    for (int i = 0; i < list.count(); ++i)
        putWorkFilePair(out, list.word(i), firstRecord(list, i));
}

void writeSplitWorkFileText(const TMyStringList& list, Utf16Output& out) {
    prefetchFirst(list);
    for (int i = 0; i < list.count(); ++i) {
        prefetchAhead(list, i);
        const Treclist* occurrences = list.occurrences(i);
        if (!occurrences || occurrences->count() == 0) {
            putWorkFilePair(out, list.word(i), nullptr);
            continue;
        }
        for (int k = 0; k < occurrences->count(); ++k)
            putWorkFilePair(out, list.word(i), occurrences->record(k));
    }
}

std::u16string PerPageLocation(const hyphenrec& rec) {
    std::u16string text(rec.page.size() + kPerPageLocationUnits, u'\0');
    text.resize(static_cast<size_t>(putPerPageLocation(text.data(), rec) - text.data()));
    return text;
}

void writePerPageText(const TMyStringList& list, Utf16Output& out) {
    for (int i = 0; i < list.count(); ++i)
        if (const hyphenrec* rec = firstRecord(list, i))
            putPerPageLine(out, list.word(i), *rec);
}

namespace {

// The per-page lines of order[from] .. order[to - 1].
void putPerPageLines(const TMyStringList& list, const OccurrenceRefs& order, size_t from, size_t to,
                     Utf16Output& out) {
    // Page order leaps about the list: each line's record and word are asked for ahead of
    // its turn.
    constexpr size_t kStep = 8;
    for (size_t i = from; i < to; ++i) {
        if (i + 2 * kStep < to)
            __builtin_prefetch(&list.word(order[i + 2 * kStep].entry));
        if (i + kStep < to) {
            __builtin_prefetch(order[i + kStep].rec);
            __builtin_prefetch(list.word(order[i + kStep].entry).data());
        }
        putPerPageLine(out, list.word(order[i].entry), *order[i].rec);
    }
}

// From this many lines on, the second half of the per-page report is made on a thread beside.
constexpr size_t kPerPageSideBySideLines = size_t{1} << 16;

} // namespace

void writePerPageText(const TMyStringList& list, const OccurrenceRefs& order, Utf16Output& out) {
    // The slots are not read, so the occurrences may be reordered meanwhile.
    const size_t n = order.size();
    if (n < kPerPageSideBySideLines) {
        putPerPageLines(list, order, 0, n, out);
        return;
    }
    // The longest of the files a save writes: its second half is made in memory beside.
    Utf16Output secondHalf;
    util::RunSideBySide([&] { putPerPageLines(list, order, 0, n / 2, out); },
                        [&] { putPerPageLines(list, order, n / 2, n, secondHalf); });
    out.append(secondHalf);
}

namespace {

// The alphabetic report's line of one entry: the word, then each occurrence that `recordAt`
// gives for k = 0 .. count - 1 (nullptr for an emptied slot, left out).
template <typename RecordAt>
void putAlphabeticLine(Utf16Output& out, const std::u16string& word, int count, RecordAt recordAt) {
    constexpr std::u16string_view kFootnote = u" fn.";
    constexpr size_t kOccurrenceUnits = 2 + kPageAndLineUnits + kFootnote.size() + kFootnoteUnits;
    out.commit(putText(out.room(word.size()), word));
    bool first = true;
    for (int k = 0; k < count; ++k) {
        const hyphenrec* rec = recordAt(k);
        if (!rec)
            continue;
        char16_t* p = out.room(rec->page.size() + kOccurrenceUnits);
        p = putText(p, first ? u" " : u"; ");
        first = false;
        p = putPageAndLine(p, *rec);
        p = putFootnote(p, *rec, kFootnote);
        out.commit(p);
    }
    out.commit(putText(out.room(kLineEnd.size()), kLineEnd));
}

} // namespace

void writeAlphabeticText(const TMyStringList& list, Utf16Output& out) {
    prefetchFirst(list);
    for (int i = 0; i < list.count(); ++i) {
        prefetchAhead(list, i);
        const Treclist* occurrences = list.occurrences(i);
        putAlphabeticLine(out, list.word(i), occurrences ? occurrences->count() : 0,
                          [occurrences](int k) { return occurrences->record(k); });
    }
}

void writeAlphabeticText(const TMyStringList& list, const EntryRuns& runs, Utf16Output& out) {
    // The records lie anywhere: each is asked for this many occurrences ahead of its turn, and
    // each word a few entries ahead.
    constexpr size_t kRecordsAhead = 16;
    constexpr size_t kWordsAhead = 4;
    const size_t n = runs.start.size() - 1;
    const size_t total = runs.refs.size();
    const OccurrenceRef* refs = runs.refs.data();
    for (size_t r = 0; r < kRecordsAhead && r < total; ++r)
        __builtin_prefetch(refs[r].rec);
    for (size_t i = 0; i < n; ++i) {
        if (i + kWordsAhead < n)
            __builtin_prefetch(list.word(static_cast<int>(i + kWordsAhead)).data());
        const OccurrenceRef* run = refs + runs.start[i];
        putAlphabeticLine(out, list.word(static_cast<int>(i)), static_cast<int>(runs.start[i + 1] - runs.start[i]),
                          [run, refs, total](int k) {
                              const size_t ahead = static_cast<size_t>(run + k - refs) + kRecordsAhead;
                              if (ahead < total)
                                  __builtin_prefetch(refs[ahead].rec);
                              return run[k].rec;
                          });
    }
}

void SaveWorkFile(const TMyStringList& list, const std::string& path) {
    replaceListFile(path, [&list](Utf16Output& out) { writeWorkFileText(list, out); });
}

void SavePerPage(const TMyStringList& list, const std::string& path) {
    replaceListFile(path, [&list](Utf16Output& out) { writePerPageText(list, out); });
}

void SaveAlphabetic(const TMyStringList& list, const std::string& path) {
    replaceListFile(path, [&list](Utf16Output& out) { writeAlphabeticText(list, out); });
}

bool ReadRecordLine(std::u16string_view line, hyphenrec& rec) {
    RecordFields fields;
    if (!readRecordFields(line, fields))
        return false;
    fields.putInto(rec);
    return true;
}

bool HasRecordShape(std::u16string_view line) {
    return std::count(line.begin(), line.end(), u':') >= 3;
}

bool LoadWorkFileBytes(TMyStringList& list, std::string_view bytes, int ansiCodePage) {
    list.clear();
    try {
        return loadText(list, decodeText(bytes, ansiCodePage));
    } catch (const std::exception&) {
        return false;
    }
}

namespace {

// A merged reading of a UTF-16LE work file reads it in pieces of `pieceBytes`; anything else is
// read whole.
bool loadFile(TMyStringList& list, const std::string& path, int ansiCodePage, const MergeInto* merge,
              size_t pieceBytes) {
    list.clear();
    try {
        ListFileHandle handle;
        if (!handle.open(path))
            return false;
        if constexpr (std::endian::native == std::endian::little) {
            char mark[2];
            if (merge && util::ReadAt(handle.fd(), mark, sizeof mark, 0) == 2 && mark[0] == '\xFF' &&
                mark[1] == '\xFE') {
                const TextSource source{{}, handle.fd(), pieceBytes / 2};
                PairReader lines(source, 0);
                // The first read no larger than the first pair needs, before the second half's
                // reader starts.
                constexpr size_t kFirstReadUnits = 2048;
                lines.readUpTo(kFirstReadUnits);
                std::u16string_view word;
                std::u16string_view recordLine;
                if (lines.next(word, recordLine) && HasRecordShape(recordLine)) {
                    const auto units =
                        static_cast<size_t>(std::max<int64_t>(handle.size() - kByteOrderMarkBytes, 0) / 2);
                    if (loadMergedPairs(list, source, units, lines, word, recordLine, *merge))
                        return true;
                    // An unreadable record line: the pairs before it as read, unmerged.
                    merge = nullptr;
                }
            }
        }
        FileBytes file;
        if (!readWholeFile(handle, file))
            return false;
        const std::string_view bytes = file.bytes();
        if constexpr (std::endian::native == std::endian::little) {
            if (bytes.size() >= 2 && bytes[0] == '\xFF' && bytes[1] == '\xFE')
                return loadText(list, std::u16string_view(file.units() + 1, (bytes.size() - 2) / 2), merge);
        }
        return loadText(list, decodeText(bytes, ansiCodePage), merge);
    } catch (const std::exception&) {
        return false;
    }
}

} // namespace

bool LoadWorkFile(TMyStringList& list, const std::string& path, int ansiCodePage) {
    return loadFile(list, path, ansiCodePage, nullptr, 0);
}

bool LoadMergedWorkFile(TMyStringList& list, const std::string& path, int& hyphenationCount,
                        const WordCollator& collator, int ansiCodePage, size_t pieceBytes) {
    const MergeInto merge{hyphenationCount, collator};
    return loadFile(list, path, ansiCodePage, &merge, pieceBytes);
}

bool IsWorkFile(const std::string& path) {
    try {
        FileBytes file;
        if (!readWholeFile(path, file))
            return false;
        // The code page changes no line end and no ":", so any one gives the loader's answer.
        const std::u16string text = decodeText(file.bytes(), 1252);
        LineReader lines(text);
        std::u16string_view line;
        return lines.next(line) && lines.next(line) && HasRecordShape(line);
    } catch (const std::exception&) {
        return false;
    }
}

} // namespace core
