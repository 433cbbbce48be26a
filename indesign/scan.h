#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/line_analysis.h"
#include "core/collation.h"
#include "core/word_list.h"
#include "indesign/automation.h"
#include "indesign/include_options.h"

namespace indesign {

class AnalysisThread;

/// Where a walk is, for the texts its caller shows.
struct StoryPlace {
    int32_t documentNumber = 1; ///< 1-based
    bool severalDocuments = false;
    int32_t storyCounter = 0;   ///< stories of two or more lines so far in the document
};

/// What a walk tells the check that runs it, as it goes.
class WalkPort {
public:
    virtual ~WalkPort() = default;
    /// Document `index` (0-based) is about to be walked; `path` is its full path.
    virtual void documentStarted(int32_t index, const std::string& path) = 0;
    /// A story of two or more lines is about to be read.
    virtual void storyStarted(const StoryPlace& place) = 0;
    /// The page pass of a story begins.
    virtual void pagesStarted(const StoryPlace& place) = 0;
    /// Document `index` of a walk of documents 0..lastIndex (lastIndex > 0) is done.
    virtual void documentDone(int32_t index, int32_t lastIndex) = 0;
    /// Read after each document: true ends the walk there.
    virtual bool stopRequested() = 0;
};

/// A walk of InDesign's documents that appends their broken words to a list.
class DocumentWalk final {
public:
    /// `include` is read as the walk goes, so a change during the walk counts from the next
    /// story on.
    DocumentWalk(ObjectRef app, int inDesignVersion, int ansiCodePage, const IncludeOptions& include,
                 TMyStringList& list, WalkPort& port);
    ~DocumentWalk();
    DocumentWalk(const DocumentWalk&) = delete;
    DocumentWalk& operator=(const DocumentWalk&) = delete;

    /// Decides the documents: the files of `fileList`; with `book` the documents of the first
    /// open book; otherwise the active document. False when there is nothing to check (no
    /// document open, or none active). Throws what the host raises.
    bool choose(std::optional<std::vector<std::string>> fileList, bool book);
    /// With the review on: each story is asked for its language, whose dictionary name is looked
    /// up in `languages` (added when new) and its index given to the story's occurrences.
    void askLanguages(std::vector<std::string>& languages) { m_languages = &languages; }
    /// Merges the list as the walk goes, as SortAndMerge with a collator of `collator`'s locale
    /// will (core::MergeAhead), so that a book's list holds a few hundred entries, not one per
    /// occurrence.
    void mergeAhead(const WordCollator& collator) { m_mergeLocale = collator.localeName(); }
    /// Walks the chosen documents in order. A file is found among the open documents by its
    /// path (letter case of A-Z ignored) or else opened without a window and closed again
    /// without saving. An error inside a story ends only that story; other errors pass to the
    /// caller. The lines are analysed on a thread of their own (AnalysisThread) into a list of
    /// the walk's, which is appended to the list when the walk ends, also after an error: the
    /// caller's list is not touched while the port is told how the walk goes.
    void run();

private:
    void walkDocuments();
    void handOver();
    void scanStory(const ObjectRef& story, int32_t storyNumber, int32_t position, int32_t documentIndex,
                   int32_t& storyCounter);
    void scanDocument(const ObjectRef& document, int32_t documentIndex);

    ObjectRef m_app;
    int m_inDesignVersion;
    int m_ansiCodePage;
    const IncludeOptions& m_include;
    TMyStringList& m_list;
    WalkPort& m_port;
    LineContext m_context; ///< where the walk is: the place each sequence is sent with
    std::optional<std::vector<std::string>> m_files;
    ObjectRef m_activeDocument;
    int32_t m_lastIndex = 0;
    std::vector<std::string>* m_languages = nullptr;
    std::optional<std::string> m_mergeLocale;
    TMyStringList m_found;
    AnalysisThread* m_analysis = nullptr; ///< while run() runs
    uint32_t m_storySerial = 0;           ///< stories read, for the analysis to tell them apart
};

/// InDesign for a check, with the script version set for CS3 and CS4; null when there is none.
ObjectRef ConnectForCheck(int inDesignVersion);

/// Where a script finds a story: the document's position in the documents collection and the
/// story's index in it, both 0-based as scripts count.
struct ScriptStory {
    int32_t document = 0;
    int32_t story = 0;
};

/// Analyses the lines of every cell of two or more lines of a table (table number `number`
/// in its story `where`), each cell's lines asked of `app` in one script. The context's cell
/// is -1 afterwards, also after an error.
void ScanTable(const ObjectRef& app, ScriptStory where, const ObjectRef& table, int32_t number,
               LineContext& context, TMyStringList& list);
/// Analyses the lines of a footnote of two or more lines (footnote number `number` in its
/// story `where`), asked of `app` in one script. The context's footnote is -1 afterwards, also
/// after an error.
void ScanFootnote(const ObjectRef& app, ScriptStory where, const ObjectRef& footnote, int32_t number,
                  LineContext& context, TMyStringList& list);

} // namespace indesign
