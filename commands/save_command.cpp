#include "commands/save_command.h"

#include <string>
#include <unordered_set>
#include <vector>

#include "commands/check_commands.h"
#include "commands/ports.h"
#include "commands/review_commands.h"
#include "commands/program_state.h"
#include "core/collation.h"
#include "core/list_file_output.h"
#include "core/list_files.h"
#include "core/ordering.h"
#include "core/accepted_words.h"
#include "core/review.h"
#include "core/word_list.h"

namespace {

// Entries without occurrences that the merge would drop anyway: an empty word, or a word
// (lowercased) that another entry with occurrences, or an earlier one without, also holds.
// Leaving them out of the save makes the work file read back as the list shown after it.
void dropRedundantWordsWithoutOccurrences(TMyStringList& list) {
    const auto hasOccurrences = [&list](int i) {
        const Treclist* occurrences = list.occurrences(i);
        return occurrences && occurrences->count() > 0;
    };
    std::vector<int> bare;
    for (int i = 0; i < list.count(); ++i)
        if (!hasOccurrences(i))
            bare.push_back(i);
    if (bare.empty())
        return;
    std::unordered_set<std::u16string> seen;
    for (int i = 0; i < list.count(); ++i)
        if (hasOccurrences(i))
            seen.insert(core::LowercaseWord(list.word(i)));
    std::vector<char> redundant(static_cast<size_t>(list.count()), 0);
    size_t dropped = 0;
    for (const int i : bare) {
        if (list.word(i).empty() || !seen.insert(core::LowercaseWord(list.word(i))).second) {
            redundant[static_cast<size_t>(i)] = 1;
            ++dropped;
        }
    }
    if (dropped == 0)
        return;
    std::vector<int> order;
    order.reserve(static_cast<size_t>(list.count()));
    for (int pass = 0; pass < 2; ++pass)
        for (int i = 0; i < list.count(); ++i)
            if (redundant[static_cast<size_t>(i)] == pass)
                order.push_back(i);
    list.reorder(order);
    for (size_t k = 0; k < dropped; ++k)
        list.remove(list.count() - 1);
}

// Whether every occurrence slot of the list holds a record.
bool allSlotsHold(const TMyStringList& list) {
    for (int i = 0; i < list.count(); ++i)
        if (const Treclist* occurrences = list.occurrences(i))
            for (int k = 0; k < occurrences->count(); ++k)
                if (!occurrences->record(k))
                    return false;
    return true;
}

} // namespace

namespace commands {

std::string SaveLists(ProgramState& state, MessagePort& messages, const ListDone& listDone) {
    const std::string& folder = state.DefaultFolder;
    core::removeStaleTemporaries(folder, {kWorkFileName, kPerPageFileName, kAlphabeticFileName});
    if (state.Review.on)
        core::removeStaleTemporaries(folder, {kReviewFileName, kAcceptedFileName});
    TMyStringList& list = state.WordList;
    const int countBefore = list.count();
    dropRedundantWordsWithoutOccurrences(list);
    // The orders the writers read outlive the set: when a failure ends the save early, the
    // set waits for its writers before these are released.
    core::OccurrenceRefs pageOrder;
    core::EntryRuns runs;
    ListFileSet files;
    // The review's files list occurrences in page order, so a reviewed list takes the long road.
    if (!state.Review.on && list.mergedBy() == &WordCollator::forThread(state.CollationLocale) &&
        allSlotsHold(list)) {
        // A merged list stays merged through the split, the page order and the merge again,
        // which then only put each word's occurrences in page order: the same files and the
        // same list, found without a million entries made, moved and released. The three
        // files only read the list, so they are written at the same time. The reports read
        // the records through the page order, never the occurrence slots, so the list takes
        // its new order once the work file's text is made, while they are still being written.
        files.startWrite(folder + kWorkFileName, [&list](Utf16Output& out) { core::writeSplitWorkFileText(list, out); });
        core::OccurrenceRefs spare;
        pageOrder = core::OccurrencesByPageLine(list, &spare);
        files.startWrite(folder + kPerPageFileName,
                         [&](Utf16Output& out) { core::writePerPageText(list, pageOrder, out); });
        runs = core::GroupByEntry(static_cast<size_t>(list.count()), pageOrder, std::move(spare));
        files.startWrite(folder + kAlphabeticFileName,
                         [&](Utf16Output& out) { core::writeAlphabeticText(list, runs, out); });
        files.awaitText(1);
        core::ApplyOccurrenceOrder(list, runs);
        state.HyphenationCount = core::SplitCount(list);
        // What listDone makes takes the cores once the texts are made, while the disk takes
        // the files; whether or not they are written, it shows the new order.
        files.awaitText(3);
        if (listDone)
            listDone(&runs);
        files.finishWrites();
    } else {
        core::SplitOccurrences(list);
        files.write(folder + kWorkFileName, [&list](Utf16Output& out) { core::writeWorkFileText(list, out); });
        core::SortByPageLine(list);
        files.write(folder + kPerPageFileName, [&list](Utf16Output& out) { core::writePerPageText(list, out); });
        SaveReviewFiles(state, files, messages);
        commands::SortAndMerge(state, messages);
        files.startWrite(folder + kAlphabeticFileName,
                         [&list](Utf16Output& out) { core::writeAlphabeticText(list, out); });
        if (listDone)
            listDone(nullptr);
    }
    std::string kept = files.commit(state.DamagedFiles);
    if (list.count() != countBefore && state.Showlist)
        state.Showlist->setRowCount(list.count());
    return kept;
}

std::string KeptDamagedStatus(const std::string& keptPath) {
    return "Saved; the file that failed to load is kept as " + keptPath;
}

} // namespace commands
