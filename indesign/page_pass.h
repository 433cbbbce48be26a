#pragma once

#include <cstdint>
#include <vector>

#include "indesign/automation.h"
#include "indesign/page_table.h"

class TMyStringList;
struct LineContext;

namespace indesign {

/// The pages of a story's text containers, and whether the story lies in one frame anchored
/// in other text.
struct StoryPages {
    PageTable table;
    bool inlineFrame = false;
    /// The running line total at the end of each container, in order.
    std::vector<int32_t> containerEnds;
};

/// Reads the story's containers ("TextContainers" from CS3 on, else 'txfs'): their line
/// counts and the names of their pages. A page that cannot be resolved is named "0".
/// Throws AutomationError when a container is not a text frame.
StoryPages ReadStoryPages(const ObjectRef& story, int inDesignVersion);

/// The page pass of one story: gives every occurrence appended to `list` since
/// `rangeStart` its page, its line on the page, its footnote number on the page, and the
/// inline mark, and marks a break whose first part ends a page or a frame (review::kPageEnd,
/// review::kFrameEnd). An occurrence in a table cell gets the page of the frame that holds its
/// table and keeps its line within the cell. Returns the new range start (the list's count).
/// Throws on a container that is not a text frame and on a footnote without a recorded
/// reference; the occurrences then keep no page and fall into the next pass's range.
int32_t AssignPages(const ObjectRef& story, const LineContext& context, int32_t rangeStart,
                    int inDesignVersion, TMyStringList& list);

} // namespace indesign
