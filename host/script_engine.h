#pragma once

#include <string>
#include <vector>

#include "indesign/automation.h"

struct HostState;
struct duk_hthread;

/// Runs 'dosc' JavaScript against a small DOM over the host's documents: app.documents
/// (item(name or index), [i], length, everyItem()), app.activeDocument, a document's name,
/// fullName and stories, a story's lines and contents, a line's contents. Collections count
/// from 0 as in InDesign's scripting; -1 is the last item. One engine per host, made on the
/// first script.
class ScriptEngine final {
public:
    explicit ScriptEngine(HostState& host);
    ~ScriptEngine();
    ScriptEngine(const ScriptEngine&) = delete;
    ScriptEngine& operator=(const ScriptEngine&) = delete;

    /// The value of the script's last expression: strings become text, numbers int or double,
    /// arrays arrays, undefined and null empty. A script error throws AutomationError.
    Variant run(const std::u16string& script);

    HostState& host() { return m_host; }

private:
    HostState& m_host;
    duk_hthread* m_context = nullptr;
    // A result's strings end to end, and where each ends; kept between scripts so that their
    // room is not grown afresh for each.
    std::u16string m_resultText;
    std::vector<size_t> m_resultEnds;
    /// Whether a script other than the check's question for a story's lines has run.
    bool m_otherScriptRun = false;
};
