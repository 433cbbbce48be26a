/*
 * Runs JavaScript against the host's document model in one Duktape heap and turns the value of
 * each script into a Variant. The constructor stores the host pointer in the heap, publishes the
 * natives as __host, and only then evaluates the prelude, which builds `app` on top of them. A
 * property read on `app` therefore ends in a native that checks its indexes and reads the model.
 * run() answers one fixed form of script straight from the model and evaluates the others. Their
 * results are read under a protected call, arrays of strings directly into buffers the engine
 * reuses, the rest through a plain copy that becomes a Variant.
 */
#include "host/script_engine.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <new>
#include <vector>

#include <duktape.h>

#include "host/host_state.h"
#include "util/utf.h"

namespace {

// The DOM lives in JavaScript over a few native reads (the __host object); collections are
// proxies so that stories[i] costs one item, not the whole collection.
constexpr const char* kPrelude = R"JS(
var app = (function (h) {
    function fail(message) { throw new Error(message); }
    function collection(owner, noun, nouns, count, at, byName, allContents) {
        function resolve(key) {
            if (typeof key === 'string' && byName) {
                var found = byName(key);
                if (found === undefined) fail('No ' + noun + ' named "' + key + '" in ' + owner);
                return found;
            }
            if (typeof key !== 'number' || key !== Math.floor(key)) fail('Invalid ' + noun + ' index: ' + key);
            var n = count();
            var i = key < 0 ? n + key : key;
            if (i < 0 || i >= n)
                fail('Index out of range: ' + owner + ' has ' + n + ' ' + (n === 1 ? noun : nouns) +
                     '; there is no ' + noun + ' ' + key);
            return at(i);
        }
        function every(property) {
            var n = count(), out = [];
            for (var i = 0; i < n; i++) out.push(at(i)[property]);
            return out;
        }
        var target = {
            item: resolve,
            count: function () { return count(); },
            firstItem: function () { return resolve(0); },
            lastItem: function () { return resolve(-1); },
            everyItem: function () {
                return {
                    get contents() { return allContents ? allContents() : every('contents'); },
                    get name() { return every('name'); },
                    get index() { return every('index'); }
                };
            }
        };
        Object.defineProperty(target, 'length', { get: function () { return count(); } });
        return new Proxy(target, {
            get: function (t, key) {
                if (typeof key === 'number' && key >= 0 && key === Math.floor(key)) return resolve(key);
                if (typeof key === 'string' && /^(0|[1-9][0-9]*)$/.test(key)) return resolve(Number(key));
                return t[key];
            }
        });
    }
    // A story (f, t and c -1), footnote f of it, or cell c of its table t: a run of lines.
    function lines(owner, d, s, f, t, c) {
        return collection(owner, 'line', 'lines',
                          function () { return h.flowLineCount(d, s, f, t, c); },
                          function (l) { return line(d, s, f, t, c, l); }, null,
                          function () { return h.flowLines(d, s, f, t, c); });
    }
    function line(d, s, f, t, c, l) {
        return {
            get contents() { return h.flowLineText(d, s, f, t, c, l); },
            get index() { return l; }
        };
    }
    function footnote(d, s, f) {
        var owner = 'story ' + (s + 1) + ' footnote ' + (f + 1);
        return {
            get lines() { return lines(owner, d, s, f, -1, -1); },
            get contents() { return h.flowText(d, s, f, -1, -1); },
            get index() { return f; }
        };
    }
    function cell(d, s, t, c) {
        var owner = 'story ' + (s + 1) + ' table ' + (t + 1) + ' cell ' + (c + 1);
        return {
            get lines() { return lines(owner, d, s, -1, t, c); },
            get contents() { return h.flowText(d, s, -1, t, c); },
            get index() { return c; }
        };
    }
    function table(d, s, t) {
        return {
            get cells() {
                return collection('story ' + (s + 1) + ' table ' + (t + 1), 'cell', 'cells',
                                  function () { return h.cellCount(d, s, t); },
                                  function (c) { return cell(d, s, t, c); }, null, null);
            },
            get index() { return t; }
        };
    }
    function story(d, s) {
        var owner = 'story ' + (s + 1);
        return {
            get lines() { return lines(owner, d, s, -1, -1, -1); },
            get contents() { return h.flowText(d, s, -1, -1, -1); },
            get footnotes() {
                return collection(owner, 'footnote', 'footnotes',
                                  function () { return h.footnoteCount(d, s); },
                                  function (f) { return footnote(d, s, f); }, null, null);
            },
            get tables() {
                return collection(owner, 'table', 'tables',
                                  function () { return h.tableCount(d, s); },
                                  function (t) { return table(d, s, t); }, null, null);
            },
            get index() { return s; }
        };
    }
    function doc(d) {
        return {
            get name() { return h.docName(d); },
            get fullName() { return h.docFullName(d); },
            get index() { return d; },
            get stories() {
                return collection('document ' + h.docName(d), 'story', 'stories',
                                  function () { return h.storyCount(d); },
                                  function (s) { return story(d, s); }, null, null);
            }
        };
    }
    return {
        get name() { return 'Adobe InDesign'; },
        get documents() {
            return collection('the application', 'document', 'documents', h.docCount, doc,
                              function (name) { var d = h.docFind(name); return d < 0 ? undefined : doc(d); },
                              null);
        },
        get activeDocument() {
            var d = h.activeDoc();
            if (d < 0) fail('No document is active');
            return doc(d);
        }
    };
})(__host);
)JS";

// The outermost array has depth 0, so 32 nested levels are converted and an array below them
// becomes undefined. The limit also ends the recursion for an array that contains itself.
constexpr int kMaxResultDepth = 32;
// Counted in UTF-16 units of two bytes: a text buffer of up to 1048576 units stays allocated
// between runs.
constexpr size_t kKeptResultUnits = size_t{1} << 20;

// Each UTF-16 unit on its own (CESU-8), so unpaired surrogates survive the trip.
void pushText(duk_context* ctx, std::u16string_view text) {
    // Lines are short: most fit the stack buffer, and the rest rarely exceed it by much.
    char small[512];
    // Three bytes are the most one unit can need, so the stack buffer serves up to 170 units (510
    // bytes); 171 units could need 513 and take the heap string.
    std::string large;
    char* bytes = small;
    if (text.size() * 3 > sizeof small) {
        large.resize(text.size() * 3);
        bytes = large.data();
    }
    size_t size = 0;
    for (char16_t unit : text) {
        const uint32_t c = unit;
        if (c < 0x80) {
            bytes[size++] = static_cast<char>(c);
        } else if (c < 0x800) {
            bytes[size++] = static_cast<char>(0xC0 | (c >> 6));
            bytes[size++] = static_cast<char>(0x80 | (c & 0x3F));
        } else {
            // For example U+20AC gives E2 82 AC. Half of a surrogate pair takes this branch too:
            // D83D gives ED A0 BD.
            bytes[size++] = static_cast<char>(0xE0 | (c >> 12));
            bytes[size++] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            bytes[size++] = static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    // The length is passed explicitly, so a zero unit inside the text does not end the string.
    duk_push_lstring(ctx, bytes, size);
}

// Duktape's strings are CESU-8, with non-BMP code points possibly as 4-byte sequences.
void appendDukText(std::u16string& out, const char* data, size_t size) {
    // Units are gathered here and appended in blocks of 256, which spares the output string a
    // growth check for each unit.
    char16_t piece[256];
    size_t held = 0;
    const auto put = [&](char16_t unit) {
        if (held == std::size(piece)) {
            out.append(piece, held);
            held = 0;
        }
        piece[held++] = unit;
    };
    const auto* bytes = reinterpret_cast<const unsigned char*>(data);
    size_t i = 0;
    while (i < size) {
        const unsigned lead = bytes[i];
        // These defaults hold for a byte that starts no sequence and for a sequence cut short by
        // the end of the data: it yields one replacement character, and decoding goes on at the
        // next byte.
        uint32_t c = 0xFFFD;
        size_t length = 1;
        if (lead < 0x80) {
            c = lead;
        } else if ((lead & 0xE0) == 0xC0 && i + 1 < size) {
            c = ((lead & 0x1F) << 6) | (bytes[i + 1] & 0x3F);
            length = 2;
        } else if ((lead & 0xF0) == 0xE0 && i + 2 < size) {
            c = ((lead & 0x0F) << 12) | ((bytes[i + 1] & 0x3F) << 6) | (bytes[i + 2] & 0x3F);
            length = 3;
        } else if ((lead & 0xF8) == 0xF0 && i + 3 < size) {
            c = ((lead & 0x07) << 18) | ((bytes[i + 1] & 0x3F) << 12) | ((bytes[i + 2] & 0x3F) << 6) |
                (bytes[i + 3] & 0x3F);
            length = 4;
        }
        // Split into a surrogate pair: F0 9F 98 80 decodes to U+1F600, less 0x10000 leaves F600,
        // whose upper bits give D83D and lower ten bits DE00.
        if (c >= 0x10000 && c <= 0x10FFFF) {
            c -= 0x10000;
            put(static_cast<char16_t>(0xD800 + (c >> 10)));
            put(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
        } else {
            // A surrogate that came as its own three-byte sequence passes through unchanged, which
            // is what keeps unpaired ones intact. Only values above 10FFFF, possible in the
            // four-byte form, are replaced here.
            put(static_cast<char16_t>(c > 0xFFFF ? 0xFFFD : c));
        }
        i += length;
    }
    // The last block is usually not full and would be lost without this.
    out.append(piece, held);
}

// Returns an empty string for a value that is not a string: duk_get_lstring gives null then and
// converts nothing.
std::u16string readText(duk_context* ctx, duk_idx_t index) {
    duk_size_t size = 0;
    const char* data = duk_get_lstring(ctx, index, &size);
    std::u16string out;
    if (!data)
        return out;
    const auto* begin = reinterpret_cast<const unsigned char*>(data);
    // Most texts are ASCII: one allocation of the exact size, nothing to decode.
    if (std::all_of(begin, begin + size, [](unsigned char byte) { return byte < 0x80; }))
        return std::u16string(begin, begin + size);
    // No sequence decodes to more units than it has bytes (four bytes give two units, shorter ones
    // give one), so this one allocation is enough.
    out.reserve(size);
    appendDukText(out, data, size);
    return out;
}

// Meant for the copy that plainResult leaves: plain arrays and primitives have no getters, so this
// can run outside a protected call without running script code.
Variant toVariant(duk_context* ctx, duk_idx_t index, int depth) {
    switch (duk_get_type(ctx, index)) {
    case DUK_TYPE_BOOLEAN:
        return Variant(static_cast<bool>(duk_get_boolean(ctx, index)));
    case DUK_TYPE_NUMBER: {
        const double number = duk_get_number(ctx, index);
        if (number == static_cast<double>(static_cast<int64_t>(number)) && number >= -2147483648.0 &&
            number <= 2147483647.0)
            return Variant(static_cast<int32_t>(number));
        // Fractions and whole numbers outside the 32-bit range stay doubles, such as 2.5 and
        // 3000000000.
        return Variant(number);
    }
    case DUK_TYPE_STRING:
        return Variant(readText(ctx, index));
    case DUK_TYPE_OBJECT:
        if (duk_is_array(ctx, index) && depth < kMaxResultDepth) {
            const duk_size_t length = duk_get_length(ctx, index);
            VariantArray items;
            items.reserve(length);
            for (duk_size_t i = 0; i < length; ++i) {
                duk_get_prop_index(ctx, index, static_cast<duk_uarridx_t>(i));
                // The relative index -1 stays right inside the recursion because each level pops
                // the element it pushed before using its index again.
                items.push_back(toVariant(ctx, -1, depth + 1));
                duk_pop(ctx);
            }
            return Variant(std::move(items));
        }
        return {};
    default:
        // Undefined ends here, and copyPlain has already turned null, functions, other objects and
        // arrays beyond the depth limit into undefined. The caller gets a default Variant for
        // them.
        return {};
    }
}

// A copy of the result made of plain arrays and primitive values only. It runs under
// duk_safe_call: reading the script's own array may run its getters, which may throw.
void copyPlain(duk_context* ctx, duk_idx_t index, int depth) {
    // Made absolute first, because the pushes below would shift what a relative index such as -1
    // refers to.
    index = duk_normalize_index(ctx, index);
    // Each level keeps its copy and the current element on the stack while the next level works,
    // so deep nesting has to reserve its own slots.
    duk_require_stack(ctx, 4);
    if (duk_is_array(ctx, index) && depth < kMaxResultDepth) {
        // Read once: if a getter changes the array during the loop, elements added at the end are
        // ignored and removed ones read as undefined.
        const duk_size_t length = duk_get_length(ctx, index);
        duk_push_array(ctx);
        const duk_idx_t copy = duk_get_top_index(ctx);
        for (duk_size_t i = 0; i < length; ++i) {
            duk_get_prop_index(ctx, index, static_cast<duk_uarridx_t>(i));
            copyPlain(ctx, -1, depth + 1);
            // The recursive call leaves exactly one value above the element. Storing it consumes
            // that value, and the pop then drops the original element.
            duk_put_prop_index(ctx, copy, static_cast<duk_uarridx_t>(i));
            duk_pop(ctx);
        }
    } else if (duk_is_boolean(ctx, index) || duk_is_number(ctx, index) || duk_is_string(ctx, index)) {
        duk_dup(ctx, index);
    } else {
        duk_push_undefined(ctx);
    }
}

/// The usual result, an array of strings only, read under duk_safe_call straight from the
/// script's array into C++ storage, each element once, instead of through a plain copy.
struct StringsResult {
    // A reference to a buffer owned by the caller of duk_safe_call, so an error that unwinds
    // plainResult leaks nothing.
    std::u16string& text; ///< the strings end to end
    // The offset just past each string in `text`: "ab", "" and "c" give 2, 2 and 3.
    std::vector<size_t>& ends;
    bool complete = false;    ///< every element was a string; nothing else was made
    bool outOfMemory = false; ///< the storage could not grow
};

// No C++ exception may cross Duktape's frames, and nothing here may need destroying when a
// getter's error unwinds them.
bool appendString(StringsResult& strings, const char* data, size_t size) noexcept {
    try {
        appendDukText(strings.text, data, size);
        strings.ends.push_back(strings.text.size());
        return true;
    } catch (...) {
        // The text may now hold units without a matching end. The caller reports out of memory and
        // does not read them, and the next evaluated script clears both buffers.
        return false;
    }
}

// Called with the script's value on top of the stack and returns one value: undefined when the
// strings went into `strings` or memory ran out, otherwise the plain copy that toVariant reads.
duk_ret_t plainResult(duk_context* ctx, void* udata) {
    StringsResult& strings = *static_cast<StringsResult*>(udata);
    const duk_idx_t result = duk_normalize_index(ctx, -1);
    if (!duk_is_array(ctx, result)) {
        copyPlain(ctx, result, 0);
        return 1;
    }
    duk_require_stack(ctx, 4);
    const duk_size_t length = duk_get_length(ctx, result);
    // Declared outside the loop because its final value decides what follows: equal to `length`
    // means only strings were found. An empty array counts as complete and becomes an empty list.
    duk_size_t read = 0;
    for (; read < length; ++read) {
        duk_get_prop_index(ctx, result, static_cast<duk_uarridx_t>(read));
        if (!duk_is_string(ctx, -1))
            break; // stays on the stack for the copy below
        duk_size_t size = 0;
        const char* data = duk_get_lstring(ctx, -1, &size);
        if (!appendString(strings, data, size)) {
            strings.outOfMemory = true;
            // Return 1 hands over only the top value; Duktape discards what else is still on the
            // stack.
            duk_push_undefined(ctx);
            return 1;
        }
        // Popped only after the copy, since `data` points into the string and the stack entry
        // keeps it alive.
        duk_pop(ctx);
    }
    if (read == length) {
        strings.complete = true;
        duk_push_undefined(ctx);
        return 1;
    }
    // Something other than a string: a plain copy after all, of the strings read so far, the
    // element in hand, and the rest.
    const duk_idx_t element = duk_get_top_index(ctx);
    duk_push_array(ctx);
    const duk_idx_t copy = duk_get_top_index(ctx);
    size_t start = 0;
    for (duk_size_t i = 0; i < read; ++i) {
        // Taken from the C++ storage and not from the script's array, so a getter does not run
        // twice. For ["ab", "c", 5] the ends are 2 and 3: units 0 to 2 and 2 to 3 are rebuilt,
        // then 5 is copied to index 2.
        pushText(ctx, std::u16string_view(strings.text).substr(start, strings.ends[i] - start));
        duk_put_prop_index(ctx, copy, static_cast<duk_uarridx_t>(i));
        start = strings.ends[i];
    }
    // Depth 1, because the array being rebuilt here is itself level 0; the depth limit then falls
    // at the same place as in copyPlain.
    copyPlain(ctx, element, 1);
    duk_put_prop_index(ctx, copy, static_cast<duk_uarridx_t>(read));
    for (duk_size_t i = read + 1; i < length; ++i) {
        duk_get_prop_index(ctx, result, static_cast<duk_uarridx_t>(i));
        copyPlain(ctx, -1, 1);
        duk_put_prop_index(ctx, copy, static_cast<duk_uarridx_t>(i));
        duk_pop(ctx);
    }
    return 1;
}

// Fetches the pointer the constructor put in the global stash, which script code cannot reach.
// Both pushed values are popped again, so a native finds its arguments and stack top as they were.
HostState& stateOf(duk_context* ctx) {
    duk_push_global_stash(ctx);
    duk_get_prop_string(ctx, -1, "cesurixHost");
    auto* state = static_cast<HostState*>(duk_get_pointer(ctx, -1));
    duk_pop_2(ctx);
    return *state;
}

// Natives take whole-number arguments; the DOM has checked them, these checks keep a
// script that calls __host directly from reading past the model.
int intArgument(duk_context* ctx, duk_idx_t index) {
    // A missing or non-numeric argument becomes -1, which the index checks refuse; as f or t it
    // means that no footnote or table is addressed.
    return duk_is_number(ctx, index) ? duk_get_int(ctx, index) : -1;
}

// Reads argument 0. Null stands for an index out of range, which the natives turn into a
// JavaScript error.
const DocumentModel* documentArgument(duk_context* ctx, HostState& host) {
    const int d = intArgument(ctx, 0);
    if (d < 0 || static_cast<size_t>(d) >= host.documents.size())
        return nullptr;
    return &host.documents[static_cast<size_t>(d)]->model;
}

const StoryModel* storyArgument(duk_context* ctx, HostState& host) {
    const DocumentModel* document = documentArgument(ctx, host);
    const int s = intArgument(ctx, 1);
    if (!document || s < 0 || static_cast<size_t>(s) >= document->stories.size())
        return nullptr;
    return &document->stories[static_cast<size_t>(s)];
}

/// A run of lines of the model: story s of document d, or its footnote f (f >= 0), or cell c
/// of its table t (t >= 0).
struct FlowAddress {
    int d = 0;
    int s = 0;
    // With f and t both -1 the address means the story's own lines. readLinesScript relies on
    // these defaults when it sets only d and s.
    int f = -1;
    int t = -1;
    int c = -1;
};

/// The lines at `at`; null when an index is out of range.
const LineTexts* linesAt(const HostState& host, const FlowAddress& at) {
    // The sign is tested before the cast, which would turn a negative index into a huge one.
    const auto within = [](int index, size_t size) { return index >= 0 && static_cast<size_t>(index) < size; };
    if (!within(at.d, host.documents.size()))
        return nullptr;
    const DocumentModel& document = host.documents[static_cast<size_t>(at.d)]->model;
    if (!within(at.s, document.stories.size()))
        return nullptr;
    const StoryModel& story = document.stories[static_cast<size_t>(at.s)];
    // A footnote index takes precedence: t and c are not looked at when f is given.
    if (at.f >= 0)
        return within(at.f, story.footnotes.size()) ? &story.footnotes[static_cast<size_t>(at.f)].lines : nullptr;
    if (at.t >= 0) {
        if (!within(at.t, story.tables.size()))
            return nullptr;
        const std::vector<TextFlowModel>& cells = story.tables[static_cast<size_t>(at.t)].cells;
        return within(at.c, cells.size()) ? &cells[static_cast<size_t>(at.c)].lines : nullptr;
    }
    // Only exactly -1 means "not given"; another negative value is an error and does not fall back
    // to the story's text.
    return at.f == -1 && at.t == -1 ? &story.lines : nullptr;
}

// duk_error does not return but unwinds to the nearest protected call. The return type only lets
// the natives end with `return badArgument(ctx)`.
duk_ret_t badArgument(duk_context* ctx) {
    return duk_error(ctx, DUK_ERR_RANGE_ERROR, "bad index");
}

duk_ret_t nativeDocCount(duk_context* ctx) {
    duk_push_int(ctx, static_cast<duk_int_t>(stateOf(ctx).documents.size()));
    return 1;
}

duk_ret_t nativeActiveDoc(duk_context* ctx) {
    HostState& host = stateOf(ctx);
    // Stays -1 when no open document is the active one; the prelude turns that into its own error
    // message.
    int index = -1;
    for (size_t i = 0; i < host.documents.size(); ++i)
        if (host.documents[i] == host.active)
            index = static_cast<int>(i);
    duk_push_int(ctx, index);
    return 1;
}

duk_ret_t nativeDocFind(duk_context* ctx) {
    HostState& host = stateOf(ctx);
    int index = -1;
    if (duk_is_string(ctx, 0)) {
        const std::string name = utf16ToPath(readText(ctx, 0));
        // The first document with exactly this name wins. With no match, or an argument that is
        // not a string, the prelude receives -1 and reports the unknown name.
        for (size_t i = 0; i < host.documents.size() && index < 0; ++i)
            if (host.documents[i]->model.name == name)
                index = static_cast<int>(i);
    }
    duk_push_int(ctx, index);
    return 1;
}

duk_ret_t nativeDocName(duk_context* ctx) {
    const DocumentModel* document = documentArgument(ctx, stateOf(ctx));
    if (!document)
        return badArgument(ctx);
    pushText(ctx, pathToUtf16(document->name));
    return 1;
}

duk_ret_t nativeDocFullName(duk_context* ctx) {
    const DocumentModel* document = documentArgument(ctx, stateOf(ctx));
    if (!document)
        return badArgument(ctx);
    if (document->path.empty())
        return duk_error(ctx, DUK_ERR_ERROR, "The document %s has not been saved yet: it has no full path",
                         document->name.c_str());
    pushText(ctx, pathToUtf16(document->path));
    return 1;
}

duk_ret_t nativeStoryCount(duk_context* ctx) {
    const DocumentModel* document = documentArgument(ctx, stateOf(ctx));
    if (!document)
        return badArgument(ctx);
    duk_push_int(ctx, static_cast<duk_int_t>(document->stories.size()));
    return 1;
}

duk_ret_t nativeFootnoteCount(duk_context* ctx) {
    const StoryModel* story = storyArgument(ctx, stateOf(ctx));
    if (!story)
        return badArgument(ctx);
    duk_push_int(ctx, static_cast<duk_int_t>(story->footnotes.size()));
    return 1;
}

duk_ret_t nativeTableCount(duk_context* ctx) {
    const StoryModel* story = storyArgument(ctx, stateOf(ctx));
    if (!story)
        return badArgument(ctx);
    duk_push_int(ctx, static_cast<duk_int_t>(story->tables.size()));
    return 1;
}

duk_ret_t nativeCellCount(duk_context* ctx) {
    const StoryModel* story = storyArgument(ctx, stateOf(ctx));
    const int t = intArgument(ctx, 2);
    if (!story || t < 0 || static_cast<size_t>(t) >= story->tables.size())
        return badArgument(ctx);
    duk_push_int(ctx, static_cast<duk_int_t>(story->tables[static_cast<size_t>(t)].cells.size()));
    return 1;
}

// The flow natives take (d, s, f, t, c): the story's lines, or its footnote f, or cell c of its
// table t.
const LineTexts* flowArgument(duk_context* ctx) {
    // The braces fill FlowAddress by position, so its field order, the argument order here and the
    // h.flow calls in the prelude must change together.
    return linesAt(stateOf(ctx), {intArgument(ctx, 0), intArgument(ctx, 1), intArgument(ctx, 2),
                                  intArgument(ctx, 3), intArgument(ctx, 4)});
}

duk_ret_t nativeFlowLineCount(duk_context* ctx) {
    const LineTexts* lines = flowArgument(ctx);
    if (!lines)
        return badArgument(ctx);
    duk_push_int(ctx, static_cast<duk_int_t>(lines->size()));
    return 1;
}

duk_ret_t nativeFlowLineText(duk_context* ctx) {
    const LineTexts* lines = flowArgument(ctx);
    // The line index follows the five arguments that address the flow.
    const int l = intArgument(ctx, 5);
    if (!lines || l < 0 || static_cast<size_t>(l) >= lines->size())
        return badArgument(ctx);
    pushText(ctx, (*lines)[static_cast<size_t>(l)]);
    return 1;
}

// Serves lines.everyItem().contents with a single native call, where reading each line's contents
// would take one call per line.
duk_ret_t nativeFlowLines(duk_context* ctx) {
    const LineTexts* lines = flowArgument(ctx);
    if (!lines)
        return badArgument(ctx);
    duk_push_array(ctx);
    for (size_t l = 0; l < lines->size(); ++l) {
        pushText(ctx, (*lines)[l]);
        // The array sits at -2 while the new string is on top; storing the string removes it
        // again.
        duk_put_prop_index(ctx, -2, static_cast<duk_uarridx_t>(l));
    }
    return 1;
}

duk_ret_t nativeFlowText(duk_context* ctx) {
    const LineTexts* lines = flowArgument(ctx);
    if (!lines)
        return badArgument(ctx);
    pushText(ctx, lines->text());
    return 1;
}

// The number is the argument count: Duktape fills missing arguments with undefined and drops extra
// ones, so a native may read each index below it. The null row ends the list.
const duk_function_list_entry kNatives[] = {
    {"docCount", nativeDocCount, 0},
    {"activeDoc", nativeActiveDoc, 0},
    {"docFind", nativeDocFind, 1},
    {"docName", nativeDocName, 1},
    {"docFullName", nativeDocFullName, 1},
    {"storyCount", nativeStoryCount, 1},
    {"footnoteCount", nativeFootnoteCount, 2},
    {"tableCount", nativeTableCount, 2},
    {"cellCount", nativeCellCount, 3},
    {"flowLineCount", nativeFlowLineCount, 5},
    {"flowLineText", nativeFlowLineText, 6},
    {"flowLines", nativeFlowLines, 5},
    {"flowText", nativeFlowText, 5},
    {nullptr, nullptr, 0},
};

// Duktape calls this for errors raised outside a protected call and does not allow it to return,
// hence the abort.
void fatal(void*, const char* message) {
    std::fprintf(stderr, "cesurix host: JavaScript engine failure: %s\n", message ? message : "");
    std::abort();
}

/// Reads a whole number written as JavaScript writes an index: "0" or digits without a
/// leading zero, at most nine of them.
bool readIndex(std::u16string_view& text, size_t& value) {
    size_t digits = 0;
    value = 0;
    while (digits < text.size() && text[digits] >= u'0' && text[digits] <= u'9')
        value = value * 10 + static_cast<size_t>(text[digits++] - u'0');
    // Nine digits give at most 999999999, so the callers' casts to int cannot overflow. A longer
    // run may have wrapped `value`, but it is refused here, as is "07".
    if (digits == 0 || digits > 9 || (digits > 1 && text[0] == u'0'))
        return false;
    text.remove_prefix(digits);
    return true;
}

// Consumes `expected` from the front of the text, or leaves the text untouched when it does not
// match.
bool skip(std::u16string_view& text, std::u16string_view expected) {
    if (!text.starts_with(expected))
        return false;
    text.remove_prefix(expected.size());
    return true;
}

/// What a script in the check's own form asks for: "app.documents[D].stories[S]", then
/// ".footnotes[F]", ".tables[T].cells[C]" or nothing, then ".lines.everyItem().contents";
/// false for any other script.
bool readLinesScript(std::u16string_view script, FlowAddress& at) {
    size_t d = 0;
    size_t s = 0;
    if (!skip(script, u"app.documents[") || !readIndex(script, d) || !skip(script, u"].stories[") ||
        !readIndex(script, s) || !skip(script, u"]"))
        return false;
    // Leaves f, t and c at -1, to be set below if the script names a footnote or a cell.
    at = {static_cast<int>(d), static_cast<int>(s)};
    size_t i = 0;
    size_t j = 0;
    if (skip(script, u".footnotes[")) {
        if (!readIndex(script, i) || !skip(script, u"]"))
            return false;
        at.f = static_cast<int>(i);
    } else if (skip(script, u".tables[")) {
        if (!readIndex(script, i) || !skip(script, u"].cells[") || !readIndex(script, j) || !skip(script, u"]"))
            return false;
        at.t = static_cast<int>(i);
        at.c = static_cast<int>(j);
    }
    // The whole rest must match, so even a trailing semicolon or space sends the script to the
    // engine. With "app.documents[0].stories[2].tables[1].cells[3]" before it, the address is d 0,
    // s 2, f -1, t 1, c 3.
    return script == u".lines.everyItem().contents";
}

} // namespace

ScriptEngine::ScriptEngine(HostState& host) : m_host(host) {
    m_context = duk_create_heap(nullptr, nullptr, nullptr, nullptr, fatal);
    if (!m_context)
        throw AutomationError("The JavaScript engine could not start");
    duk_push_global_stash(m_context);
    duk_push_pointer(m_context, &m_host);
    duk_put_prop_string(m_context, -2, "cesurixHost");
    duk_pop(m_context);

    // __host must exist before the prelude is evaluated, because the prelude's last line passes it
    // to the function that builds `app`.
    duk_push_global_object(m_context);
    duk_push_object(m_context);
    duk_put_function_list(m_context, -1, kNatives);
    duk_put_prop_string(m_context, -2, "__host");
    duk_pop(m_context);

    if (duk_peval_string(m_context, kPrelude) != 0) {
        // Copied into a std::string first, as the characters belong to the heap that is destroyed
        // next.
        const std::string message = duk_safe_to_string(m_context, -1);
        // The destructor does not run for an object whose constructor throws, so the heap has to
        // be released here.
        duk_destroy_heap(m_context);
        m_context = nullptr;
        throw AutomationError("The JavaScript engine could not start: " + message);
    }
    duk_pop(m_context);
}

ScriptEngine::~ScriptEngine() {
    if (m_context)
        duk_destroy_heap(m_context);
}

// The scripts share one heap, so globals set by one are still there for the next. A script error,
// or an error from a getter while the result is read, reaches the caller as AutomationError.
Variant ScriptEngine::run(const std::u16string& script) {
    // The check's questions for the lines of a story, a footnote or a cell are answered from the
    // model as the engine would answer them, while no other script has had the chance to change
    // what `app` means. Indexes out of range go to the engine for its error.
    if (!m_otherScriptRun) {
        FlowAddress at;
        if (!readLinesScript(script, at)) {
            // Set before the script is evaluated, so one that fails halfway also ends the
            // shortcut.
            m_otherScriptRun = true;
        } else if (const LineTexts* lines = linesAt(m_host, at)) {
            // The model never changes, and the answer keeps its document: nothing is copied.
            return Variant(TextList(m_host.documents[static_cast<size_t>(at.d)], lines->text(), lines->starts()));
        }
    }
    pushText(m_context, script);
    // Replaces the source on the stack with either the result or the error, so each path below has
    // exactly one value to pop.
    const duk_int_t failed = duk_peval(m_context);
    if (failed) {
        std::string message = duk_safe_to_string(m_context, -1);
        duk_pop(m_context);
        throw AutomationError("JavaScript error: " + message);
    }
    // Clearing keeps the capacity, so later runs can fill the same buffers without allocating.
    m_resultText.clear();
    m_resultEnds.clear();
    StringsResult strings{m_resultText, m_resultEnds};
    // Takes the script's value as its one argument and leaves one value in its place: what
    // plainResult returned, or the error.
    if (duk_safe_call(m_context, plainResult, &strings, 1, 1) != DUK_EXEC_SUCCESS) {
        std::string message = duk_safe_to_string(m_context, -1);
        duk_pop(m_context);
        throw AutomationError("JavaScript error: " + message);
    }
    if (strings.outOfMemory || strings.complete) {
        duk_pop(m_context);
        if (strings.outOfMemory)
            throw std::bad_alloc();
        TextList items(strings.text, strings.ends);
        // Room for a story is kept; room for an unusually large result is not.
        if (m_resultText.capacity() > kKeptResultUnits) {
            // Swapping with an empty temporary releases the memory, which clear() would keep.
            std::u16string().swap(m_resultText);
            std::vector<size_t>().swap(m_resultEnds);
        }
        return Variant(std::move(items));
    }
    // Reached when the result is not an array made up of strings only, for example a number, a
    // single string or a mixed array.
    Variant result = toVariant(m_context, -1, 0);
    duk_pop(m_context);
    return result;
}
