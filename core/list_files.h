#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

class MessagePort;
class TMyStringList;
struct hyphenrec;
struct ProgramState;

inline constexpr const char* kWorkFileName = "hyphens.txt";
inline constexpr const char* kPerPageFileName = "hyphs_perpage.txt";
inline constexpr const char* kAlphabeticFileName = "hyphs_alphabetic.txt";

/// Kinds of a file handed to the program, as ClassifyFile tells them.
inline constexpr int kFileKindInDesign = 10;
inline constexpr int kFileKindNumbered = 3; ///< a work file or a numbered word list
inline constexpr int kFileKindWordList = 0;
inline constexpr int kFileKindUnusable = 99;

/// A list file that could not be written. The text names the file and the reason.
class ListFileError final : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// The record line of a word without occurrences (a word of a plain list, or one brought back
/// without its occurrences): story and line 0, which no laid-out text has, every other number
/// -1 and no page. The reader gives such a pair an entry without occurrences, and the reports
/// leave it out (the per-page report) or give the word alone (the alphabetic one).
inline constexpr std::u16string_view kNoLocationRecord = u"0:0:-1:-1:-1:-1::-1:-1:-1";

// The three writers: UTF-16LE with byte-order mark, CR LF after every line. Each file is
// written under a temporary name beside it and renamed over the old file only when complete,
// so a failed save leaves the earlier file as it was. They throw ListFileError.

/// Per entry, the word and the fields of its first occurrence (kNoLocationRecord for an entry
/// without occurrences).
void SaveWorkFile(const TMyStringList& list, const std::string& path);
/// Per entry with occurrences, the page and line of its first occurrence, a TAB and the word.
void SavePerPage(const TMyStringList& list, const std::string& path);
/// Per entry, the word and the page and line of every occurrence.
void SaveAlphabetic(const TMyStringList& list, const std::string& path);

/// Clears the list and reads a list file into it. A file whose second line has the shape of a
/// record line (HasRecordShape) is a work file: one entry per word/record pair; an unreadable
/// record line ends the reading with false, the pairs before it staying. Any other file is a
/// plain list: one entry per non-empty line, without occurrences. The byte-order mark decides
/// the encoding (UTF-16LE, UTF-16BE, UTF-8); without one, text that is valid UTF-8 is read as
/// UTF-8 and other text in the Windows code page `ansiCodePage`. False also when the file
/// cannot be read or is not a regular file. Never throws.
bool LoadWorkFile(TMyStringList& list, const std::string& path, int ansiCodePage = 1252);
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

/// 10 an InDesign document (by its extension), 3 a work file or numbered word list, 0 another
/// word list, 99 unusable (also when the file cannot be opened or read, or is not a regular
/// file: a pipe or a device is refused without waiting on it). Never throws.
int ClassifyFile(const std::string& path);
/// Whether the file holds a work file as LoadWorkFile tells it: its second line has the shape
/// of a record line, damaged or not. False for a file that cannot be read or is not a regular
/// file. Never throws.
bool IsWorkFile(const std::string& path);

/// The decision of ClassifyFile from the first line's bytes (without its line end).
int ClassifyFirstLine(std::string_view line);

/// The save command: split the list into one entry per occurrence, write the work file, sort
/// by page and line, write the per-page report, merge, write the alphabetic report, and give
/// the list view the new count when it changed. Files go to state.DefaultFolder.
/// The three files are one unit: each is written whole under a temporary name first, and only
/// when all three are written are they renamed over the old ones; a failure leaves the old
/// files and no temporary file. Temporary files that an earlier save, since killed, left in
/// the folder are removed. A file to be replaced that is one of state.DamagedFiles (the same
/// file, by identity) is first kept beside it as "<name>.damaged" (or "<name>.damaged.N" when
/// that name is taken), and leaves state.DamagedFiles once replaced.
/// Words without occurrences that the merge would drop anyway (an empty word, a word that
/// another entry also holds) are left out first, so the work file opens as the list shown.
/// Throws ListFileError naming the file that could not be written.
/// Returns the path of the kept damaged file, empty when none was kept.
std::string SaveLists(ProgramState& state, MessagePort& messages);

/// The status text after a save that kept a damaged file as `keptPath`.
std::string KeptDamagedStatus(const std::string& keptPath);
