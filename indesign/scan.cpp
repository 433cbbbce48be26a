#include "indesign/scan.h"

#include <cmath>
#include <exception>
#include <span>
#ifdef _WIN32
#include <filesystem>
#endif

#include "core/line_analysis.h"
#include "core/word_list.h"
#include "util/ascii.h"
#include "util/paths.h"
#include "util/utf.h"
#include "indesign/analysis_thread.h"
#include "indesign/object_kind.h"
#include "indesign/page_pass.h"
#include "indesign/review_language.h"
#include "indesign/script_text.h"

namespace indesign {

namespace {

/// Resets a context field however the block it guards ends.
class ResetOnExit final {
public:
    explicit ResetOnExit(int32_t& field) : m_field(field) {}
    ~ResetOnExit() { m_field = -1; }
    ResetOnExit(const ResetOnExit&) = delete;
    ResetOnExit& operator=(const ResetOnExit&) = delete;

private:
    int32_t& m_field;
};

/// The answer of `script`, an array of line texts.
Variant linesByScript(const ObjectRef& app, std::u16string script) {
    return app->call(kDispDoScript, {Variant(std::move(script)), Variant(kScriptLanguageJavaScript)});
}

void analyseSequence(const Variant& answer, LineContext& context, TMyStringList& list) {
    std::vector<std::u16string_view> lines;
    answer.appendTexts(lines);
    core::AnalyseSequence(lines, context, list);
}

/// Gives `take` the lines of each cell of two or more lines of table `number`, with the context
/// in that cell. The cells are asked for once, and each cell's lines in one script, not line by
/// line: each call crosses to InDesign.
template <class Take>
void readCells(const ObjectRef& app, ScriptStory where, const ObjectRef& table, int32_t number,
               LineContext& context, Take&& take) {
    context.table = number;
    ResetOnExit resetCell(context.cell);
    const ObjectRef cells = table->getObject(kDispCells);
    const int32_t cellCount = cells->count();
    for (int32_t c = 1; c <= cellCount; ++c) {
        context.cell = c;
        if (cells->item(c)->getObject(kDispLines)->count() < 2)
            continue;
        take(linesByScript(app, CellLinesScriptAt(where.document, where.story, number - 1, c - 1)));
    }
}

/// The same for a footnote of two or more lines.
template <class Take>
void readFootnote(const ObjectRef& app, ScriptStory where, const ObjectRef& footnote, int32_t number,
                  LineContext& context, Take&& take) {
    context.footnote = number;
    ResetOnExit resetFootnote(context.footnote);
    if (footnote->getObject(kDispLines)->count() < 2)
        return;
    take(linesByScript(app, FootnoteLinesScriptAt(where.document, where.story, number - 1)));
}

/// A path in the form InDesign names a document's file. On Windows that is absolute and normal
/// with '\' between folders: "/a/b.indd" and "C:/a/./b.indd" are "C:\a\b.indd" there.
std::string documentPathForm(const std::string& path) {
#ifdef _WIN32
    std::error_code error;
    const std::filesystem::path full = std::filesystem::absolute(util::toFsPath(path), error);
    if (!error)
        return util::fromFsPath(full.lexically_normal());
#endif
    return path;
}

/// The open document whose full path is `path`, or null. A document that was never saved
/// has no path to compare and simply does not match.
ObjectRef findOpenDocument(const ObjectRef& app, const std::string& path) {
    const std::string wanted = documentPathForm(path);
    const ObjectRef documents = app->getObject(kDispDocuments);
    const int32_t count = documents->count();
    for (int32_t i = 1; i <= count; ++i) {
        const ObjectRef document = documents->item(i);
        std::string fullName;
        try {
            fullName = utf16ToPath(document->getText(kDispFullName));
        } catch (const AutomationError&) {
            continue;
        }
        if (util::equalIgnoringAsciiCase(documentPathForm(fullName), wanted))
            return queryInterface(document, kIidDocument);
    }
    return nullptr;
}

/// The 0-based position of the open document whose full path is `fullName`, as the script's
/// app.documents counts. Two open documents may share a name, never a full path.
int32_t positionAmongDocuments(const ObjectRef& app, const std::u16string& fullName) {
    const ObjectRef documents = app->getObject(kDispDocuments);
    const int32_t count = documents->count();
    for (int32_t i = 1; i <= count; ++i) {
        try {
            if (documents->item(i)->getText(kDispFullName) == fullName)
                return i - 1;
        } catch (const AutomationError&) {
            // Never saved: not the document looked for.
        }
    }
    throw AutomationError("The document " + utf16ToPath(fullName) + " is not among the open documents");
}

} // namespace

DocumentWalk::DocumentWalk(ObjectRef app, int inDesignVersion, int ansiCodePage,
                           const IncludeOptions& include, TMyStringList& list, WalkPort& port)
    : m_app(std::move(app)), m_inDesignVersion(inDesignVersion), m_ansiCodePage(ansiCodePage),
      m_include(include), m_list(list), m_port(port), m_context(ansiCodePage) {
    m_context.cell = -1;
    m_context.footnote = -1;
}

DocumentWalk::~DocumentWalk() = default;

bool DocumentWalk::choose(std::optional<std::vector<std::string>> fileList, bool book) {
    if (fileList) {
        m_lastIndex = static_cast<int32_t>(fileList->size()) - 1;
    } else if (book) {
        const ObjectRef contents = m_app->getObject(kDispBooks)->item(1)->getObject(kDispBookContents);
        const int32_t count = contents->count();
        fileList.emplace();
        for (int32_t i = 1; i <= count; ++i)
            fileList->push_back(utf16ToPath(contents->item(i)->getText(kDispFullName)));
        m_lastIndex = count - 1;
    } else if (m_app->getObject(kDispDocuments)->count() == 0) {
        return false;
    } else {
        m_activeDocument = m_app->getObject(kDispActiveDocument);
        m_activeDocument = m_activeDocument ? m_activeDocument->query(kIidDocument) : nullptr;
        if (!m_activeDocument)
            return false;
    }
    m_files = std::move(fileList);
    return true;
}

void DocumentWalk::run() {
    AnalysisThread analysis(m_ansiCodePage, m_found, m_mergeLocale, m_include.pagenumbers);
    m_analysis = &analysis;
    try {
        walkDocuments();
    } catch (...) {
        handOver();
        throw;
    }
    handOver();
}

void DocumentWalk::handOver() {
    m_analysis->wait();
    m_analysis = nullptr;
    for (int i = 0; i < m_found.count(); ++i)
        m_list.add(m_found.word(i), m_found.takeOccurrences(i));
    m_found.clear();
}

void DocumentWalk::walkDocuments() {
    for (int32_t index = 0; index <= m_lastIndex; ++index) {
        ObjectRef document = m_activeDocument;
        bool openedHere = false;
        if (m_files) {
            const std::string& path = (*m_files)[static_cast<size_t>(index)];
            document = findOpenDocument(m_app, path);
            if (!document) {
                document = queryInterface(
                    m_app->call(kDispOpen, {Variant(pathToUtf16(path)), Variant(false)}).toObject(),
                    kIidDocument);
                openedHere = true;
            }
        }
        scanDocument(document, index);
        if (openedHere)
            document->call(kDispClose, {Variant(kSaveOptionNo), Variant::omitted()});
        if (m_port.stopRequested())
            break;
        if (m_lastIndex > 0)
            m_port.documentDone(index, m_lastIndex);
    }
}

void DocumentWalk::scanStory(const ObjectRef& story, int32_t storyNumber, int32_t position,
                             int32_t documentIndex, int32_t& storyCounter) {
    if (story->getObject(kDispLines)->count() < 2)
        return;
    ++storyCounter;
    if (m_languages)
        m_context.language = StoryLanguage(story, *m_languages);
    const StoryPlace place{documentIndex + 1, m_lastIndex > 0, storyCounter};
    m_port.storyStarted(place);

    const uint32_t serial = ++m_storySerial;
    m_context.discretionary = m_include.plussoft;
    const auto send = [&](bool storyLines, Variant answer) {
        m_analysis->sendLines(serial, storyLines, std::move(answer), m_context);
    };
    send(true, linesByScript(m_app, StoryLinesScriptAt(position, storyNumber - 1)));

    const ScriptStory where{position, storyNumber - 1};
    const auto sendSequence = [&send](Variant answer) { send(false, std::move(answer)); };
    if (m_include.mettabel) {
        const ObjectRef tables = story->getObject(kDispTables);
        const int32_t count = tables->count();
        for (int32_t t = 1; t <= count; ++t)
            readCells(m_app, where, queryInterface(tables->item(t), kIidTable), t, m_context, sendSequence);
    }
    if (m_include.metfootnotes) {
        const ObjectRef footnotes = story->getObject(kDispFootnotes);
        const int32_t count = footnotes->count();
        for (int32_t f = 1; f <= count; ++f)
            readFootnote(m_app, where, queryInterface(footnotes->item(f), kIidFootnote), f, m_context,
                         sendSequence);
    }
    if (!m_include.pagenumbers) {
        m_analysis->endStory(serial);
        return;
    }
    // The lines are analysed by now. A story whose analysis failed ends here.
    if (m_analysis->failed(serial))
        return;
    m_port.pagesStarted(place);
    // The entries since the last story that ended (after a story that failed, its too).
    int32_t& rangeStart = m_analysis->rangeStart();
    const int32_t unfolded = rangeStart;
    rangeStart = AssignPages(story, m_analysis->context(), unfolded, m_inDesignVersion, m_found);
    // After the page pass, which reads the story's entries by their place in the list.
    m_analysis->endStory(serial, unfolded);
}

void DocumentWalk::scanDocument(const ObjectRef& document, int32_t documentIndex) {
    const std::u16string fullName = document->getText(kDispFullName);
    m_port.documentStarted(documentIndex, utf16ToPath(fullName));
    // The script names the document by its position: a name may be shared by two open documents.
    const int32_t position = positionAmongDocuments(m_app, fullName);
    m_context.document = m_lastIndex != 0 ? documentIndex + 1 : -1;
    int32_t storyCounter = 0;
    const ObjectRef stories = document->getObject(kDispStories);
    const int32_t storyCount = stories->count();
    for (int32_t s = 1; s <= storyCount; ++s) {
        m_context.story = s;
        const ObjectRef story = queryInterface(stories->item(s), kIidStory);
        try {
            scanStory(story, s, position, documentIndex, storyCounter);
        } catch (const std::exception&) {
            // An error inside a story ends only that story; what it found so far stays.
        }
    }
}

ObjectRef ConnectForCheck(int inDesignVersion) {
    ObjectRef app = CreateInDesign(inDesignVersion);
    if (app && (inDesignVersion == 5 || inDesignVersion == 6))
        app->getObject(kDispScriptPreferences)
            ->put(kDispScriptVersion, Variant(inDesignVersion == 5 ? 5.0 : 6.0));
    return app;
}

void ScanTable(const ObjectRef& app, ScriptStory where, const ObjectRef& table, int32_t number,
               LineContext& context, TMyStringList& list) {
    readCells(app, where, table, number, context,
              [&](const Variant& answer) { analyseSequence(answer, context, list); });
}

void ScanFootnote(const ObjectRef& app, ScriptStory where, const ObjectRef& footnote, int32_t number,
                  LineContext& context, TMyStringList& list) {
    readFootnote(app, where, footnote, number, context,
                 [&](const Variant& answer) { analyseSequence(answer, context, list); });
}

} // namespace indesign
