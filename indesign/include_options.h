#pragma once

/// The "Include" entries of the options menu, with their start values: what a check reads
/// besides the stories' own lines.
struct IncludeOptions {
    bool mettabel = true;     ///< "Tables"
    bool metfootnotes = true; ///< "Footnotes"
    bool plussoft = false;    ///< "Discretionary hyphens"
    bool pagenumbers = false; ///< "Page numbers (in files only)"
};
