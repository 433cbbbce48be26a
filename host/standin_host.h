#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "indesign/call_counts.h"
#include "host/journal.h"
#include "host/session_model.h"
#include "indesign/automation.h"

struct HostState;

/// The stand-in InDesign: a running InDesign as a session file describes it. While it lives,
/// CreateInDesign of its version finds it ("InDesign.Application.CS4" for CS4, and so on).
/// It supplies the session's window titles to Getappversion.
class StandinHost final : public WindowTitles {
public:
    /// Reads a session file (with the documents and books it names) and registers the host.
    /// Throws SessionError naming the file and the fault.
    static std::unique_ptr<StandinHost> load(const std::string& sessionPath);
    /// As load, from session text; relative paths resolve against baseFolder.
    static std::unique_ptr<StandinHost> loadText(std::string_view json, const std::string& baseFolder = ".",
                                                 const std::string& sourceName = "session");

    explicit StandinHost(SessionModel session);
    ~StandinHost() override;
    StandinHost(const StandinHost&) = delete;
    StandinHost& operator=(const StandinHost&) = delete;

    std::vector<std::string> topLevelTitles() const override;

    /// "CS2" to "CS5".
    const std::string& version() const;
    /// The ProgID it answers to.
    const std::string& progId() const { return m_registration.progId(); }
    /// A new application object, as CreateInDesign gives it.
    ObjectRef application() const;

    Journal& journal();
    const Journal& journal() const;
    /// The calls that reached the host's objects so far.
    const CallCounts& calls() const;
    /// The scripting version last set through the script preferences.
    double scriptVersion() const;
    /// Names of the open documents, in order.
    std::vector<std::string> openDocumentNames() const;
    /// Name of the active document; empty when none.
    std::string activeDocumentName() const;
    /// The selection of an open document: how the selected object was reached and its text.
    /// Both empty when nothing is selected or no such document is open.
    std::pair<std::string, std::u16string> selection(const std::string& documentName) const;

private:
    std::shared_ptr<HostState> m_state;
    AutomationServerRegistration m_registration;
};
