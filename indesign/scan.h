#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "indesign/automation.h"

class CheckWindowPort;
class MessagePort;
struct LineContext;
struct ProgramState;

/// What a check reaches outside itself: the program's state, the window and the question
/// box through their ports, and the platform's window titles (null: none are listed).
struct CheckEnvironment {
    ProgramState& state;
    CheckWindowPort& window;
    MessagePort& messages;
    const WindowTitles* titles = nullptr;
};

/// Checks the documents of InDesign and leaves their broken words, sorted and merged, in
/// state.WordList. With a file list: those files, each found among the open documents by its
/// path (letter case of A-Z ignored) or else opened without a window and closed again without
/// saving. With `book`: the documents of the first open book, likewise. Otherwise the active
/// document. Returns true when every document was walked (a stop request at a document
/// boundary counts as the end); false when there was nothing to check or an error ended the
/// walk (its text is shown as an error message). An error creating InDesign passes to the
/// caller. Sets LastFileCheck to the file list, or clears it.
bool ScanDocuments(CheckEnvironment& env, std::optional<std::vector<std::string>> fileList,
                   bool book);

/// Analyses the lines of every cell of two or more lines of a table (table number `number`
/// in its story). The context's cell is -1 afterwards, also after an error.
void ScanTable(const ObjectRef& table, int32_t number, LineContext& context,
               ProgramState& state);
/// Analyses the lines of a footnote of two or more lines. The context's footnote is -1
/// afterwards, also after an error.
void ScanFootnote(const ObjectRef& footnote, int32_t number, LineContext& context,
                  ProgramState& state);

/// "Check &active document": the check with the busy state, the "Abort" hint and the timer
/// around it, then ShowWordList. Errors pass to the caller after the closing steps ran.
void IDActiefClick(CheckEnvironment& env);
/// "Check book": as IDActiefClick, for the first open book.
void IdboekClick(CheckEnvironment& env);

/// The folder part of a path, with its trailing '/'; empty when the path has no folder.
std::string FolderOfPath(const std::string& path);
