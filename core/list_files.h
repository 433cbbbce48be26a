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

// The three writers: UTF-16LE with byte-order mark, CR LF after every line. Each file is
// written under a temporary name beside it and renamed over the old file only when complete,
// so a failed save leaves the earlier file as it was. They throw ListFileError.
// An entry without occurrences (a word brought back by Undo) has no location: the work file
// and the per-page report leave it out, the alphabetic report gives the word alone.

/// Per occurrence-bearing entry, the word and the fields of its first occurrence.
void SaveWorkFile(const TMyStringList& list, const std::string& path);
/// Per entry, the page and line of its first occurrence, then a TAB and the word.
void SavePerPage(const TMyStringList& list, const std::string& path);
/// Per entry, the word and the page and line of every occurrence.
void SaveAlphabetic(const TMyStringList& list, const std::string& path);

/// Clears the list and reads a work file into it: one entry per word/record pair. A file whose
/// first record line is not one (or that has a single line) is a plain list: one entry per
/// non-empty line, without occurrences. Returns false when the file cannot be read or a later
/// record line is unreadable (the pairs before it stay). Never throws.
bool LoadWorkFile(TMyStringList& list, const std::string& path);
/// As LoadWorkFile on the bytes of a file.
bool LoadWorkFileBytes(TMyStringList& list, std::string_view bytes);

/// Reads "story:line:footnote:footnoteonpage:table:cell:page:pageline:bookdoc:inlineframe".
/// The page name is what lies between the sixth ":" from the left and the third from the
/// right, so it may hold ":" itself. False (rec unchanged) when the line is unreadable.
bool ReadRecordLine(std::u16string_view line, hyphenrec& rec);

/// 10 an InDesign document (by its extension), 3 a work file or numbered word list, 0 another
/// word list, 99 unusable (also when the file cannot be opened or read). Never throws.
int ClassifyFile(const std::string& path);
/// Whether the file's content is a work file: its second line has the shape of a record line
/// (colon-separated fields), damaged or not. False for a file that cannot be read.
bool IsWorkFile(const std::string& path);

/// The decision of ClassifyFile from the first line's bytes (without its line end).
int ClassifyFirstLine(std::string_view line);

/// The save command: split the list into one entry per occurrence, write the work file, sort
/// by page and line, write the per-page report, merge, write the alphabetic report, and give
/// the list view the new count when it changed. Files go to state.DefaultFolder.
/// Throws ListFileError at the file that could not be written; the later files are not.
/// Returns the path of the ".damaged" copy kept of a file that failed to load, empty when none.
std::string SaveLists(ProgramState& state, MessagePort& messages);

/// The status text after a save that kept a damaged file as `keptPath`.
std::string KeptDamagedStatus(const std::string& keptPath);
