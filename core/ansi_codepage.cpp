#include "core/ansi_codepage.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/code_page_converter.h"
#include "util/ascii.h"

namespace {

constexpr int kSupportedCodePages[] = {874,  932,  936,  949,  950,  1250, 1251,
                                       1252, 1253, 1254, 1255, 1256, 1257, 1258};

// Windows converts with best fit, ICU's fallbacks cover less. These characters keep the
// punctuation or space byte Windows gives them, so that a line ending in one of them is read
// as Windows reads it, on every platform and whatever a system's best-fit table says; they
// apply only where the code page has no mapping of its own.
struct BestFit {
    char16_t first;
    char16_t last;
    char byte;
};
constexpr BestFit kBestFit[] = {
    {0x00AD, 0x00AD, '-'},  // soft hyphen
    {0x02B9, 0x02B9, '\''}, // modifier letter prime
    {0x02BA, 0x02BA, '"'},  // modifier letter double prime
    {0x02BC, 0x02BC, '\''}, // modifier letter apostrophe
    {0x037E, 0x037E, ';'},  // Greek question mark
    {0x2000, 0x200A, ' '},  // en quad to hair space
    {0x2010, 0x2015, '-'},  // hyphen, non-breaking hyphen, figure dash, dashes, horizontal bar
    {0x2018, 0x2019, '\''}, // single quotation marks
    {0x201B, 0x201B, '\''}, {0x201C, 0x201D, '"'}, // double quotation marks
    {0x201F, 0x201F, '"'},  {0x2024, 0x2026, '.'}, // one and two dot leader, ellipsis
    {0x202F, 0x202F, ' '},                         // narrow no-break space
    {0x2032, 0x2032, '\''},                        // prime
    {0x2033, 0x2033, '"'},                         // double prime
    {0x2035, 0x2035, '`'},                         // reversed prime
    {0x2043, 0x2043, '-'},                         // hyphen bullet
    {0x2044, 0x2044, '/'},                         // fraction slash
    {0x205F, 0x205F, ' '},                         // medium mathematical space
    {0x2212, 0x2212, '-'},                         // minus sign
    {0x2215, 0x2215, '/'},                         // division slash
    {0x2217, 0x2217, '*'},                         // asterisk operator
    {0x2236, 0x2236, ':'},                         // ratio
    {0x3000, 0x3000, ' '},                         // ideographic space
    {0xFE63, 0xFE63, '-'},                         // small hyphen-minus
};

// Fullwidth forms of ASCII best-fit to ASCII.
constexpr char16_t kFullwidthFirst = 0xFF01;
constexpr char16_t kFullwidthLast = 0xFF5E;
constexpr char16_t kFullwidthOffset = 0xFEE0;

int bestFit(char16_t c) {
    if (c >= kFullwidthFirst && c <= kFullwidthLast)
        return c - kFullwidthOffset;
    for (const BestFit& fit : kBestFit) {
        if (c >= fit.first && c <= fit.last)
            return static_cast<unsigned char>(fit.byte);
    }
    return -1;
}

// The language, script and region of a POSIX ("sr_RS.UTF-8@latin") or BCP 47 ("sr-Latn-RS")
// locale name, lowercased.
struct LocaleParts {
    std::string language;
    std::string script;
    std::string region;
};

bool isAsciiLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

LocaleParts parseLocale(std::string_view locale) {
    LocaleParts parts;
    const size_t at = locale.find('@');
    std::string_view modifier = at == std::string_view::npos ? std::string_view{} : locale.substr(at + 1);
    std::string_view name = locale.substr(0, std::min(locale.find_first_of(".@"), locale.size()));

    size_t pos = 0;
    while (pos < name.size() && isAsciiLetter(name[pos]))
        ++pos;
    parts.language = util::asciiLower(name.substr(0, pos));
    while (pos < name.size()) {
        if (name[pos] != '_' && name[pos] != '-')
            break;
        const size_t start = pos + 1;
        const size_t end = std::min(name.find_first_of("_-", start), name.size());
        const std::string subtag = util::asciiLower(name.substr(start, end - start));
        if (subtag.size() == 4 && parts.script.empty())
            parts.script = subtag;
        else if ((subtag.size() == 2 || subtag.size() == 3) && parts.region.empty())
            parts.region = subtag;
        pos = end;
    }

    const std::string mod = util::asciiLower(modifier.substr(0, std::min(modifier.find('.'), modifier.size())));
    if (mod == "latin")
        parts.script = "latn";
    else if (mod == "cyrillic")
        parts.script = "cyrl";
    return parts;
}

// What each byte of a code page reads as, for AnsiToUtf16. A single-byte code page needs only
// `single`; in a double-byte one a lead byte reads with its trail byte through `pairs`.
struct DecodeTable {
    static constexpr char16_t kLeadByte = 0xFFFF; // in `single`: look the pair up instead
    std::array<char16_t, 256> single{};
    std::vector<char16_t> pairs; // (lead - 0x80) * 256 + trail; empty for a single-byte page
};

DecodeTable buildDecodeTable(int codePage) {
    core::CodePageConverter converter(codePage);
    DecodeTable table;
    // Windows keeps ASCII below 0x80 in every ANSI code page; some ICU tables swap controls.
    for (int byte = 0; byte < 0x80; ++byte)
        table.single[byte] = static_cast<char16_t>(byte);
    const bool doubleByte = converter.isDoubleByte();
    if (doubleByte)
        table.pairs.assign(0x80 * 256, u'\uFFFD');
    for (int lead = 0x80; lead < 0x100; ++lead) {
        const char one = static_cast<char>(lead);
        const int alone = converter.decode(std::string_view(&one, 1));
        if (alone >= 0 || !doubleByte) {
            table.single[lead] = alone >= 0 ? static_cast<char16_t>(alone) : u'\uFFFD';
            continue;
        }
        bool isLead = false;
        for (int trail = 0; trail < 0x100; ++trail) {
            const char two[2] = {one, static_cast<char>(trail)};
            const int unit = converter.decode(std::string_view(two, 2));
            if (unit >= 0) {
                table.pairs[static_cast<size_t>(lead - 0x80) * 256 + trail] = static_cast<char16_t>(unit);
                isLead = true;
            }
        }
        table.single[lead] = isLead ? DecodeTable::kLeadByte : u'\uFFFD';
    }
    return table;
}

const DecodeTable& decodeTableFor(int codePage) {
    static std::mutex mutex;
    static std::map<int, std::unique_ptr<const DecodeTable>> tables;
    std::lock_guard lock(mutex);
    std::unique_ptr<const DecodeTable>& table = tables[codePage];
    if (!table)
        table = std::make_unique<const DecodeTable>(buildDecodeTable(codePage));
    return *table;
}

} // namespace

namespace core {

bool isAnsiCodePageSupported(int codePage) {
    return std::find(std::begin(kSupportedCodePages), std::end(kSupportedCodePages), codePage) !=
           std::end(kSupportedCodePages);
}

} // namespace core

AnsiTable::AnsiTable(int codePage) : m_codePage(codePage), m_values{} {
    if (!core::isAnsiCodePageSupported(codePage))
        throw std::invalid_argument("Unsupported ANSI code page " + std::to_string(codePage));
    core::CodePageConverter converter(codePage);
    for (uint32_t unit = 0; unit <= 0xFFFF; ++unit) {
        const auto c = static_cast<char16_t>(unit);
        // Some fallbacks (ICU's, and Windows' best fit) write the substitute byte; that is no
        // mapping either.
        const auto mapping = [c](int byte) { return byte == 0x1A && c != 0x1A ? -1 : byte; };
        int value = -1;
        // A lone surrogate has no encoding of its own.
        const bool surrogate = (c & 0xF800) == 0xD800;
        if (!surrogate) {
            value = mapping(converter.exactByte(c));
            if (value < 0)
                value = bestFit(c);
            if (value < 0)
                value = mapping(converter.bestFitByte(c));
        }
        if (value < 0 || (value == '?' && c != u'?'))
            value = kUnmappableAnsi;
        m_values[unit] = static_cast<uint8_t>(value);
    }
}

namespace core {

const AnsiTable& ansiTableFor(int codePage) {
    static std::mutex mutex;
    static std::map<int, std::unique_ptr<const AnsiTable>> tables;
    if (!isAnsiCodePageSupported(codePage))
        throw std::invalid_argument("Unsupported ANSI code page " + std::to_string(codePage));
    std::lock_guard lock(mutex);
    std::unique_ptr<const AnsiTable>& table = tables[codePage];
    if (!table)
        table = std::make_unique<const AnsiTable>(codePage);
    return *table;
}

uint8_t CharToAnsi(char16_t c, int codePage) {
    return ansiTableFor(codePage).CharToAnsi(c);
}

int LocaleAnsiCodePage(std::string_view locale) {
    const LocaleParts parts = parseLocale(locale);
    const std::string& lang = parts.language;
    const auto in = [&lang](std::initializer_list<std::string_view> languages) {
        return std::find(languages.begin(), languages.end(), lang) != languages.end();
    };
    if (lang == "sr")
        return parts.script == "latn" ? 1250 : 1251;
    if (lang == "bs")
        return parts.script == "cyrl" ? 1251 : 1250;
    if (in({"cs", "pl", "hu", "hr", "sk", "sl", "ro", "sq"}))
        return 1250;
    if (in({"ru", "uk", "bg", "be", "mk"}))
        return 1251;
    if (lang == "el")
        return 1253;
    if (lang == "tr")
        return 1254;
    if (in({"he", "iw"}))
        return 1255;
    if (lang == "ar")
        return 1256;
    if (in({"et", "lt", "lv"}))
        return 1257;
    if (lang == "vi")
        return 1258;
    if (lang == "th")
        return 874;
    if (lang == "ja")
        return 932;
    if (lang == "ko")
        return 949;
    if (lang == "zh") {
        const bool simplified = parts.script == "hans" ||
                                (parts.script.empty() && (parts.region == "cn" || parts.region == "sg"));
        return simplified ? 936 : 950;
    }
    return 1252;
}

std::u16string AnsiToUtf16(std::string_view bytes, int codePage) {
    const DecodeTable& table = decodeTableFor(isAnsiCodePageSupported(codePage) ? codePage : 1252);
    std::u16string text(bytes.size(), u'\0');
    char16_t* out = text.data();
    for (size_t i = 0; i < bytes.size(); ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        char16_t unit = table.single[byte];
        if (unit == DecodeTable::kLeadByte) {
            unit = u'\uFFFD';
            if (i + 1 < bytes.size()) {
                const auto trail = static_cast<unsigned char>(bytes[i + 1]);
                const char16_t paired = table.pairs[static_cast<size_t>(byte - 0x80) * 256 + trail];
                if (paired != u'\uFFFD') {
                    unit = paired;
                    ++i;
                }
            }
        }
        *out++ = unit;
    }
    text.resize(static_cast<size_t>(out - text.data()));
    return text;
}

} // namespace core
