#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "core/list_file_output.h"
#include "core/ordering.h"

class TMyStringList;
class WordCollator;
struct hyphenrec;

// The three list files: the work file that a later run opens again, and the two reports.

inline constexpr const char* kWorkFileName = "hyphens.txt";
inline constexpr const char* kPerPageFileName = "hyphs_perpage.txt";
inline constexpr const char* kAlphabeticFileName = "hyphs_alphabetic.txt";

/// The record line of a word without occurrences (a word of a plain list, or one brought back
/// without its occurrences): story and line 0, which no laid-out text has, every other number
/// -1 and no page. The reader gives such a pair an entry without occurrences, and the reports
/// leave it out (the per-page report) or give the word alone (the alphabetic one).
inline constexpr std::u16string_view kNoLocationRecord = u"0:0:-1:-1:-1:-1::-1:-1:-1";

namespace core {

// The text of each file, CR LF after every line, for a ListFileSet or replaceListFile.

/// Per entry, the word and the fields of its first occurrence (kNoLocationRecord for an entry
/// without occurrences).
void writeWorkFileText(const TMyStringList& list, Utf16Output& out);
/// As writeWorkFileText of the list after SplitOccurrences, without splitting it.
void writeSplitWorkFileText(const TMyStringList& list, Utf16Output& out);
/// Per entry with occurrences, the page and line of its first occurrence, a TAB and the word.
void writePerPageText(const TMyStringList& list, Utf16Output& out);
/// An occurrence's location as the per-page report writes it ("p.9 l.30; fn.1 l.2").
std::u16string PerPageLocation(const hyphenrec& rec);
/// The per-page lines of the occurrences in `order` (OccurrencesByPageLine), each with the
/// word of its entry: writePerPageText of the split list in page order, without splitting it.
/// Reads the records through `order`, never the entries' occurrence slots.
void writePerPageText(const TMyStringList& list, const OccurrenceRefs& order, Utf16Output& out);
/// Per entry, the word and the page and line of every occurrence.
void writeAlphabeticText(const TMyStringList& list, Utf16Output& out);
/// writeAlphabeticText of the list after ApplyOccurrenceOrder(list, runs), without changing it;
/// reads the records through `runs`.
void writeAlphabeticText(const TMyStringList& list, const EntryRuns& runs, Utf16Output& out);

// Each file on its own, replaced as replaceListFile does. They throw ListFileError.

void SaveWorkFile(const TMyStringList& list, const std::string& path);
void SavePerPage(const TMyStringList& list, const std::string& path);
void SaveAlphabetic(const TMyStringList& list, const std::string& path);

/// Clears the list and reads a list file into it. A file whose second line has the shape of a
/// record line (HasRecordShape) is a work file: one entry per word/record pair; an unreadable
/// record line ends the reading with false, the pairs before it staying. Any other file is a
/// plain list: one entry per non-empty line, without occurrences. The byte-order mark decides
/// the encoding (UTF-16LE, UTF-16BE, UTF-8); without one, text that is valid UTF-8 is read as
/// UTF-8 and other text in the Windows code page `ansiCodePage`. False also when the file
/// cannot be read or is not a regular file. Never throws.
bool LoadWorkFile(TMyStringList& list, const std::string& path, int ansiCodePage = 1252);
/// How much of a UTF-16LE work file LoadMergedWorkFile reads at a time, per reading thread.
inline constexpr size_t kWorkFilePieceBytes = size_t{1} << 20;

/// As LoadWorkFile followed by SortAndMerge (core/ordering.h) with `collator`: the same list,
/// count and answer. A work file's pairs are gathered by word as they are read, so that each
/// distinct word is lowercased and ranked once. A file that is not read whole is left unmerged,
/// as LoadWorkFile leaves it; so is a plain list, which the caller merges (mergedBy() tells).
/// A UTF-16LE work file is read `pieceBytes` at a time (a pair longer than that grows the
/// piece), never whole into memory.
bool LoadMergedWorkFile(TMyStringList& list, const std::string& path, int& hyphenationCount,
                        const WordCollator& collator, int ansiCodePage = 1252,
                        size_t pieceBytes = kWorkFilePieceBytes);
/// As LoadWorkFile on the bytes of a file.
bool LoadWorkFileBytes(TMyStringList& list, std::string_view bytes, int ansiCodePage = 1252);

/// Whether a line has the shape of a record line, readable or damaged: it holds three or more
/// ":". A word, even a web address, holds fewer; a record line has nine (more when the page
/// name holds ":"), and one that lost some of its fields still has the shape.
bool HasRecordShape(std::u16string_view line);

/// Reads "story:line:footnote:footnoteonpage:table:cell:page:pageline:bookdoc:inlineframe".
/// The page name is what lies between the sixth ":" from the left and the third from the
/// right, so it may hold ":" itself. False (rec unchanged) when the line is unreadable.
bool ReadRecordLine(std::u16string_view line, hyphenrec& rec);

/// Whether the file holds a work file as LoadWorkFile tells it: its second line has the shape
/// of a record line, damaged or not. False for a file that cannot be read or is not a regular
/// file. Never throws.
bool IsWorkFile(const std::string& path);

} // namespace core
