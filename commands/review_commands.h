#pragma once

#include <string>
#include <vector>

class ListFileSet;
class TMyStringList;
class MessagePort;
class WindowPort;
struct ListState;
struct ProgramState;
struct ReviewState;

// The review of the list for the commands: accepted words left out, flags worked out, and the
// two files a save adds. Everything here does nothing while the review is off.

namespace commands {

/// After a check or a load, before the list is shown: leaves out the accepted words (read
/// from state.Review.acceptedFile, else from the accepted file in DefaultFolder), works out
/// the flags and what the status line adds. An accepted file that cannot be read is told in an
/// information message and leaves nothing out.
void ReviewList(ProgramState& state, MessagePort& messages);

/// A word removed from the list, or brought back by Undo: what the next save accepts.
void NoteRemovedWord(ReviewState& review, const std::u16string& word);
void NoteRestoredWord(ReviewState& review, const std::u16string& word);

/// "Show accepted words": brings the accepted words left out back into the list, marked
/// (review::kAccepted), and shows the list again. Nothing when none were left out.
void ShowAcceptedWords(ProgramState& state, WindowPort& window, MessagePort& messages);

/// Part of the save, on the list in page order (one entry per occurrence): writes the flagged
/// occurrences (hyphs_review.txt) and the accepted words (hyphs_accepted.txt: what the file
/// held, the words removed from the list and those left out as accepted). An accepted file
/// that cannot be read is left as it is and told in an information message.
void SaveReviewFiles(ProgramState& state, ListFileSet& files, MessagePort& messages);

/// Whether one of the entry's occurrences carries a flag.
bool IsFlaggedEntry(const TMyStringList& list, int index);
/// While "Show flagged words only" is on: builds its rows anew, the flagged words of the list.
void FilterFlaggedWords(ListState& list);
/// "Show flagged words only": on (with the review on), the view shows only the words with a
/// flagged occurrence; off, all words. The current word stays current when shown, else the
/// next shown word (or the last) is. The status line tells the counts.
void ShowFlaggedOnly(ProgramState& state, WindowPort& window, bool on);
/// After the list or its flags changed under the view (a save): the filter's rows built anew,
/// the word `current` current again when it is shown, else the next shown word. Nothing
/// while the filter is off.
void RefilterList(ProgramState& state, WindowPort& window, const std::u16string& current);

} // namespace commands
