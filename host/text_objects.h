#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "indesign/automation.h"

struct HostState;
struct OpenDocument;
struct StoryModel;

// Text of every kind: a story, cell or footnote as a whole, or a line, word, character,
// insertion point or text range within one.

namespace standin {

ObjectRef makeStory(const std::shared_ptr<HostState>& host, const std::shared_ptr<OpenDocument>& document,
                    int story, std::string path);
/// Line `line` of a story, counted over all its frames.
ObjectRef makeStoryLine(const std::shared_ptr<HostState>& host, const std::shared_ptr<OpenDocument>& document,
                        int story, size_t line, std::string path);
/// The character an anchored frame hangs at: the first of its line (an empty line: its
/// insertion point).
ObjectRef makeAnchorCharacter(const std::shared_ptr<HostState>& host, const std::shared_ptr<OpenDocument>& document,
                              int story, int line);
/// The text of cell `cell` of a table of a story.
ObjectRef makeCell(const std::shared_ptr<HostState>& host, const std::shared_ptr<OpenDocument>& document,
                   int story, int table, int cell, std::string path);

/// The frame of a story holding the line, -1 when the line is overset.
int frameOfLine(const StoryModel& story, size_t line);

} // namespace standin
