#pragma once

#include <cstddef>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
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

/// An allocator whose resize leaves new elements unset, for buffers written right after.
template <class T>
struct UnsetOnResize : std::allocator<T> {
    template <class U>
    struct rebind {
        using other = UnsetOnResize<U>;
    };
    UnsetOnResize() = default;
    template <class U>
    UnsetOnResize(const UnsetOnResize<U>&) noexcept {}
    template <class U>
    void construct(U* at) noexcept {
        ::new (static_cast<void*>(at)) U;
    }
    template <class U, class... Args>
    void construct(U* at, Args&&... args) {
        ::new (static_cast<void*>(at)) U(std::forward<Args>(args)...);
    }
};

/// The lines of a text flow, laid end to end in one UTF-16 buffer: a story of many thousand lines
/// is two allocations, and a line's offset in the flow is at hand.
class LineTexts final {
public:
    class Iterator final {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = std::u16string_view;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = std::u16string_view;

        Iterator() = default;
        Iterator(const LineTexts* lines, size_t index) : m_lines(lines), m_index(index) {}
        std::u16string_view operator*() const { return (*m_lines)[m_index]; }
        Iterator& operator++() {
            ++m_index;
            return *this;
        }
        Iterator operator++(int) {
            Iterator before = *this;
            ++m_index;
            return before;
        }
        bool operator==(const Iterator& other) const { return m_index == other.m_index; }

    private:
        const LineTexts* m_lines = nullptr;
        size_t m_index = 0;
    };

    LineTexts() = default;
    LineTexts(std::initializer_list<std::u16string_view> lines) {
        for (std::u16string_view line : lines)
            push_back(line);
    }

    size_t size() const { return m_starts.size() - 1; }
    bool empty() const { return size() == 0; }
    std::u16string_view operator[](size_t line) const {
        return text().substr(m_starts[line], m_starts[line + 1] - m_starts[line]);
    }
    Iterator begin() const { return {this, 0}; }
    Iterator end() const { return {this, size()}; }

    /// Offsets of each line's start in the flow, then the flow's length: size() + 1 values.
    const std::vector<size_t>& starts() const { return m_starts; }
    /// Every line, end to end.
    std::u16string_view text() const { return {m_text.data(), m_text.size()}; }

    void reserve(size_t lines, size_t units) {
        m_starts.reserve(lines + 1);
        m_text.reserve(units);
    }
    void push_back(std::u16string_view line) {
        m_text.insert(m_text.end(), line.begin(), line.end());
        m_starts.push_back(m_text.size());
    }
    /// For writers that fill the text in place: room for `units` more units at its end, each
    /// line closed at its end with closeLine, and the room left over given back with endText.
    char16_t* room(size_t units) {
        const size_t held = m_text.size();
        m_text.resize(held + units);
        return m_text.data() + held;
    }
    void closeLine(const char16_t* end) { m_starts.push_back(static_cast<size_t>(end - m_text.data())); }
    void endText(const char16_t* end) { m_text.resize(static_cast<size_t>(end - m_text.data())); }

private:
    std::vector<char16_t, UnsetOnResize<char16_t>> m_text;
    std::vector<size_t> m_starts{0};
};

/// The lines of a table cell or a footnote.
struct TextFlowModel {
    LineTexts lines;
};

struct TableModel {
    int line = -1; ///< the story line the table sits in; -1 unknown
    std::vector<TextFlowModel> cells;
};

struct StoryModel {
    LineTexts lines;
    std::vector<FrameModel> frames;
    std::vector<TableModel> tables;
    std::vector<TextFlowModel> footnotes;
    std::string language; ///< InDesign's language name; empty: the document's
};

struct DocumentModel {
    std::string path; ///< absolute; empty for a document never saved
    std::string name;
    std::vector<std::string> pages;
    std::vector<std::vector<int>> spreads; ///< page indexes per spread; every page in one spread
    std::vector<StoryModel> stories;
    std::string language; ///< the stories' language unless they name their own; empty: none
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
