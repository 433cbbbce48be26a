#pragma once

#include <string>
#include <string_view>

#include "host/session_model.h"

// Readers of the stand-in's files. They never crash on bad input and throw nothing but
// SessionError, whose message names the file and what is wrong with it. Only regular files
// are read, of at most 256 MB, with arrays and objects nested at most 1024 deep.

/// Reads a session file; documents and books it names are read too.
SessionModel readSessionFile(const std::string& path);
/// Reads a session from text; relative paths are resolved against baseFolder, and
/// sourceName stands for the file in messages.
SessionModel readSessionText(std::string_view json, const std::string& baseFolder,
                             const std::string& sourceName);
/// Reads a document file; its path is the file's absolute path.
DocumentModel readDocumentFile(const std::string& path);
/// The path made absolute and normal, as the stand-in names the files of its documents.
std::string absoluteDocumentPath(const std::string& path);
/// Reads a document from text, as if it were the file at path.
DocumentModel readDocumentText(std::string_view json, const std::string& path);
BookModel readBookFile(const std::string& path);
/// Reads a book from text, as if it were the file at path.
BookModel readBookText(std::string_view json, const std::string& path);
