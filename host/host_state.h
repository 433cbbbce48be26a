#pragma once

#include <memory>
#include <string>
#include <vector>

#include "indesign/call_counts.h"
#include "host/journal.h"
#include "host/session_model.h"

class ScriptEngine;

/// A document as the running stand-in holds it.
struct OpenDocument {
    DocumentModel model;
    bool open = true;          ///< false once closed: objects that still refer to it raise
    bool window = true;        ///< has a layout window
    int zoom = 100;            ///< the window's zoom percentage
    std::string selectionPath; ///< how the selected object was reached; empty: nothing selected
    std::u16string selectionText;
};

/// Everything the stand-in InDesign knows while it runs.
struct HostState {
    HostState();
    ~HostState();

    std::string version;
    std::vector<std::string> windowTitles;
    std::vector<std::shared_ptr<OpenDocument>> documents; ///< open, in InDesign's order
    std::shared_ptr<OpenDocument> active;                 ///< null: no active document
    std::vector<BookModel> books;
    double scriptVersion = 0;
    Journal journal;
    CallCounts calls;
    int uncountedDepth = 0; ///< above 0 while the host calls its own objects: not counted
    std::unique_ptr<ScriptEngine> engine; ///< made on the first script

    /// The open document of a path, or null.
    std::shared_ptr<OpenDocument> findByPath(const std::string& path) const;
    /// The first open document of a name, or null.
    std::shared_ptr<OpenDocument> findByName(const std::string& name) const;
    /// Closes the document: it leaves the list, and the active document moves on.
    void close(const std::shared_ptr<OpenDocument>& document);
};

/// While it lives, the host's calls on its own objects are not counted: only calls from
/// outside cross to InDesign.
class UncountedCalls final {
public:
    explicit UncountedCalls(HostState& host) : m_host(host) { ++m_host.uncountedDepth; }
    ~UncountedCalls() { --m_host.uncountedDepth; }
    UncountedCalls(const UncountedCalls&) = delete;
    UncountedCalls& operator=(const UncountedCalls&) = delete;

private:
    HostState& m_host;
};
