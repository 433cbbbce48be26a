#pragma once

#include <string>

class MessagePort;
class TMyStringList;
class WindowPort;
class WordCollator;
struct ProgramState;

/// The text the merge shows when a list operation fails.
inline constexpr const char* kMergeErrorText = "Onverwachte fout (interne foutcode 7)";

/// Lowercases, sorts (case ignored) and merges the word list into one entry per distinct word
/// (case observed), each with all its occurrences; drops entries with an empty word. Sets
/// HyphenationCount to the count it started with; an empty list changes nothing. A list error
/// is shown through the message port and ends the merge with the list as that step left it.
/// The collation is that of state.CollationLocale (empty: the environment's).
void SortAndMerge(ProgramState& state, MessagePort& messages);
/// As above on a given list and collator; returns false when a list error was reported.
bool SortAndMerge(TMyStringList& list, int& hyphenationCount, const WordCollator& collator,
                  MessagePort& messages);

/// Splits every entry of k occurrences into k neighbouring entries of one occurrence each, in
/// the order of its occurrence list. Entries without occurrences stay as they are.
void SplitOccurrences(TMyStringList& list);

/// Page order of two entries by their first occurrence: page names filled up with "0" on the
/// left to six characters and compared byte by byte, then the line on the page.
/// Returns -1, 0 or 1. An entry without occurrences counts as page "" line -1.
int ComparePageLine(const TMyStringList& list, int a, int b);
/// Sorts the list by ComparePageLine.
void SortByPageLine(TMyStringList& list);

/// Rewrites a list of numbered words ("12 hyp-hen") into one entry per word followed by its
/// numbers ("hyp!hen 7, 12"), then shows the list: row count, current word, buttons, and the
/// count followed by " woorden" in the status line. A first entry without a leading number
/// leaves everything as it was.
void Opencijfer(ProgramState& state, WindowPort& window);
