#include "indesign/scan.h"

#include <cmath>
#include <exception>
#include <span>

#include "core/line_analysis.h"
#include "core/ordering.h"
#include "core/program_state.h"
#include "util/utf.h"
#include "indesign/check_port.h"
#include "indesign/object_kind.h"
#include "indesign/page_pass.h"
#include "indesign/script_text.h"
#include "util/tick_count.h"

namespace {

const char* const kHintAbort = "Abort";
const char* const kHintExit = "Exit without saving";
constexpr int kTimerIntervalMs = 1000;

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

bool equalIgnoringAsciiCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i];
        char y = b[i];
        if (x >= 'A' && x <= 'Z')
            x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = static_cast<char>(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return true;
}

/// Line sequences of cells and footnotes: the last line only completes a pending break.
void analyseSequence(const std::vector<std::u16string>& lines, LineContext& context,
                     ProgramState& state) {
    const std::span<const std::u16string> lineList(lines);
    for (size_t i = 0; i < lines.size(); ++i)
        AnalyseLine(lineList, static_cast<int>(i), i + 1 == lines.size(), context, state.WordList);
}

void discardPendingBreak(LineContext& context) {
    context.PendingBreak = false;
    context.SoftBreak = false;
    context.PendingPart.clear();
}

/// The open document whose full path is `path`, or null. A document that was never saved
/// has no path to compare and simply does not match.
ObjectRef findOpenDocument(const ObjectRef& app, const std::string& path) {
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
        if (equalIgnoringAsciiCase(fullName, path))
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

struct Walk {
    Walk(CheckEnvironment& environment, ObjectRef application, int ansiCodePage)
        : env(environment), app(std::move(application)), context(ansiCodePage) {}

    CheckEnvironment& env;
    ObjectRef app;
    LineContext context;
    int32_t lastIndex = 0;
    int32_t rangeStart = 0;
    std::vector<std::u16string_view> lineList;

    void scanStory(const ObjectRef& story, int32_t storyNumber, int32_t position, int32_t documentIndex,
                   int32_t& storyCounter);
    void scanDocument(const ObjectRef& document, int32_t documentIndex);
};

void Walk::scanStory(const ObjectRef& story, int32_t storyNumber, int32_t position, int32_t documentIndex,
                     int32_t& storyCounter) {
    ProgramState& state = env.state;
    if (story->getObject(kDispLines)->count() < 2)
        return;
    ++storyCounter;
    if (lastIndex > 0)
        env.window.ShowStatus("Hyphenations from document " + std::to_string(documentIndex + 1) +
                              " story " + std::to_string(storyCounter));
    else
        env.window.ShowStatus("Hyphenations from story " + std::to_string(storyCounter));
    env.window.processMessages();

    const Variant result = app->call(
        kDispDoScript, {Variant(StoryLinesScriptAt(position, storyNumber - 1)),
                        Variant(kScriptLanguageJavaScript)});
    // The line texts are read where the script's result holds them, not copied.
    lineList.clear();
    for (const Variant& line : result.toArray())
        lineList.push_back(line.toText());
    context.discretionary = state.Include.plussoft;
    const std::span<const std::u16string_view> lines(lineList);
    for (size_t i = 0; i < lineList.size(); ++i)
        AnalyseLine(lines, static_cast<int>(i), false, context, state.WordList);
    lineList.clear();
    // A break left open at the story's end has no continuation: the first line of a cell or
    // a footnote belongs to other text.
    discardPendingBreak(context);

    if (state.Include.mettabel) {
        const ObjectRef tables = story->getObject(kDispTables);
        const int32_t count = tables->count();
        for (int32_t t = 1; t <= count; ++t)
            ScanTable(queryInterface(tables->item(t), kIidTable), t, context, state);
    }
    if (state.Include.metfootnotes) {
        const ObjectRef footnotes = story->getObject(kDispFootnotes);
        const int32_t count = footnotes->count();
        for (int32_t f = 1; f <= count; ++f)
            ScanFootnote(queryInterface(footnotes->item(f), kIidFootnote), f, context, state);
    }
    if (state.Include.pagenumbers) {
        const PagePassPlace place{documentIndex + 1, lastIndex > 0, storyCounter};
        rangeStart = AssignPages(story, context, rangeStart, state, env.window, place);
    }
}

void Walk::scanDocument(const ObjectRef& document, int32_t documentIndex) {
    const std::u16string fullName = document->getText(kDispFullName);
    if (documentIndex == 0)
        env.state.DefaultFolder = FolderOfPath(utf16ToPath(fullName));
    // The script names the document by its position: a name may be shared by two open documents.
    const int32_t position = positionAmongDocuments(app, fullName);
    context.document = lastIndex != 0 ? documentIndex + 1 : -1;
    int32_t storyCounter = 0;
    const ObjectRef stories = document->getObject(kDispStories);
    const int32_t storyCount = stories->count();
    for (int32_t s = 1; s <= storyCount; ++s) {
        context.story = s;
        discardPendingBreak(context);
        context.FootnoteRefLines.clear();
        const ObjectRef story = queryInterface(stories->item(s), kIidStory);
        try {
            scanStory(story, s, position, documentIndex, storyCounter);
        } catch (const std::exception&) {
            // An error inside a story ends only that story; what it found so far stays.
        }
    }
}

} // namespace

std::string FolderOfPath(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

void ScanTable(const ObjectRef& table, int32_t number, LineContext& context, ProgramState& state) {
    context.table = number;
    ResetOnExit resetCell(context.cell);
    const int32_t cellCount = table->getObject(kDispCells)->count();
    std::vector<std::u16string> lines;
    for (int32_t c = 1; c <= cellCount; ++c) {
        context.cell = c;
        const int32_t lineCount = table->getObject(kDispCells)->item(c)->getObject(kDispLines)->count();
        if (lineCount < 2)
            continue;
        lines.clear();
        for (int32_t l = 1; l <= lineCount; ++l)
            lines.push_back(table->getObject(kDispCells)
                                ->item(c)
                                ->getObject(kDispLines)
                                ->item(l)
                                ->getText(kDispContents));
        analyseSequence(lines, context, state);
    }
}

void ScanFootnote(const ObjectRef& footnote, int32_t number, LineContext& context,
                  ProgramState& state) {
    context.footnote = number;
    ResetOnExit resetFootnote(context.footnote);
    const ObjectRef lineObjects = footnote->getObject(kDispLines);
    const int32_t lineCount = lineObjects->count();
    if (lineCount < 2)
        return;
    std::vector<std::u16string> lines;
    for (int32_t l = 1; l <= lineCount; ++l)
        lines.push_back(lineObjects->item(l)->getText(kDispContents));
    analyseSequence(lines, context, state);
}

bool ScanDocuments(CheckEnvironment& env, std::optional<std::vector<std::string>> fileList,
                   bool book) {
    ProgramState& state = env.state;
    if (state.WordList.Showlist)
        state.WordList.Showlist->setRowCount(0);
    state.ScanStartTick = TickCount();

    if (state.InDesignVersion == 0) {
        if (env.titles)
            Getappversion(*env.titles, state.InDesignVersion);
        else
            state.InDesignVersion = 7;
    }
    Walk walk(env, CreateInDesign(state.InDesignVersion), state.AnsiCodePage);
    if (!walk.app)
        return false;
    if (state.InDesignVersion == 5 || state.InDesignVersion == 6)
        walk.app->getObject(kDispScriptPreferences)
            ->put(kDispScriptVersion, Variant(state.InDesignVersion == 5 ? 5.0 : 6.0));

    env.window.showProgress(0);
    walk.context.cell = -1;
    walk.context.footnote = -1;
    discardPendingBreak(walk.context);

    bool finished = false;
    bool nothingToCheck = false;
    try {
        state.WordList.clear();
        state.LastFileCheck.clear();
        state.DamagedFiles.clear();
        ObjectRef activeDocument;
        if (fileList) {
            walk.lastIndex = static_cast<int32_t>(fileList->size()) - 1;
            state.LastFileCheck = *fileList;
        } else if (book) {
            const ObjectRef contents = walk.app->getObject(kDispBooks)->item(1)->getObject(kDispBookContents);
            const int32_t count = contents->count();
            fileList.emplace();
            for (int32_t i = 1; i <= count; ++i)
                fileList->push_back(utf16ToPath(contents->item(i)->getText(kDispFullName)));
            walk.lastIndex = count - 1;
        } else if (walk.app->getObject(kDispDocuments)->count() == 0) {
            nothingToCheck = true;
        } else {
            activeDocument = walk.app->getObject(kDispActiveDocument);
            activeDocument = activeDocument ? activeDocument->query(kIidDocument) : nullptr;
            nothingToCheck = !activeDocument;
        }

        if (!nothingToCheck) {
            for (int32_t index = 0; index <= walk.lastIndex; ++index) {
                ObjectRef document = activeDocument;
                bool openedHere = false;
                if (fileList) {
                    const std::string& path = (*fileList)[static_cast<size_t>(index)];
                    document = findOpenDocument(walk.app, path);
                    if (!document) {
                        document = queryInterface(
                            walk.app->call(kDispOpen, {Variant(pathToUtf16(path)), Variant(false)})
                                .toObject(),
                            kIidDocument);
                        openedHere = true;
                    }
                }
                walk.scanDocument(document, index);
                if (openedHere)
                    document->call(kDispClose, {Variant(kSaveOptionNo), Variant::omitted()});
                if (state.StopRequested)
                    break;
                if (walk.lastIndex > 0) {
                    env.window.showProgress(
                        static_cast<int>(std::lround(index * 100.0 / walk.lastIndex)));
                    env.window.processMessages();
                }
            }
            finished = true;
        }
    } catch (const std::exception& error) {
        env.messages.AddLine(error.what());
        env.messages.ShowError();
    }

    walk.app.reset();
    env.window.hideProgress();
    if (nothingToCheck)
        return false;
    SortAndMerge(state, env.messages);
    env.window.ShowStatus("");
    return finished;
}

namespace {

void runMenuCheck(CheckEnvironment& env, bool book) {
    ProgramState& state = env.state;
    state.ScanBusy = true;
    state.StopRequested = false;
    env.window.setExitHint(kHintAbort);
    env.window.startTimer(kTimerIntervalMs);
    try {
        ScanDocuments(env, std::nullopt, book);
        env.window.ShowWordList();
        if (state.StopRequested)
            env.window.ShowStatus("Stopped: " + std::to_string(state.WordList.count()) + " words so far");
    } catch (...) {
        state.ScanBusy = false;
        env.window.setExitHint(kHintExit);
        env.window.stopTimer();
        state.StopRequested = false;
        throw;
    }
    state.ScanBusy = false;
    env.window.setExitHint(kHintExit);
    env.window.stopTimer();
    state.StopRequested = false;
}

} // namespace

void IDActiefClick(CheckEnvironment& env) {
    runMenuCheck(env, false);
}

void IdboekClick(CheckEnvironment& env) {
    runMenuCheck(env, true);
}
