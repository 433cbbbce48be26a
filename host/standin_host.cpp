/*
 * Turns a session model into one shared HostState and offers an application for it under the
 * ProgID of the session's version. The load functions read the model first and hand it to the
 * constructor, which fills the state and registers a factory as its last step. Application objects
 * and the accessors here work on that same state, so the accessors report what calls on those
 * objects have left there.
 */
#include "host/standin_host.h"

#include "host/application_objects.h"
#include "host/host_state.h"
#include "host/session_reader.h"

namespace {

// CS2 and unknown versions both give 0, so nativeScriptVersion tests for CS2 before it comes here,
// while the constructor passes the 0 on to inDesignProgId.
int versionCode(const std::string& version) {
    if (version == "CS3")
        return 5;
    if (version == "CS4")
        return 6;
    if (version == "CS5")
        return 7;
    return 0;
}

// The scripting version InDesign starts with: its own.
double nativeScriptVersion(const std::string& version) {
    if (version == "CS2")
        return 4.0;
    return versionCode(version);
}

} // namespace

std::unique_ptr<StandinHost> StandinHost::load(const std::string& sessionPath) {
    return std::make_unique<StandinHost>(readSessionFile(sessionPath));
}

std::unique_ptr<StandinHost> StandinHost::loadText(std::string_view json, const std::string& baseFolder,
                                                   const std::string& sourceName) {
    return std::make_unique<StandinHost>(readSessionText(json, baseFolder, sourceName));
}

StandinHost::StandinHost(SessionModel session) : m_state(std::make_shared<HostState>()) {
    HostState& state = *m_state;
    state.version = session.version;
    state.windowTitles = std::move(session.windowTitles);
    state.books = std::move(session.books);
    state.scriptVersion = nativeScriptVersion(state.version);
    for (size_t i = 0; i < session.documents.size(); ++i) {
        auto document = std::make_shared<OpenDocument>();
        document->model = std::move(session.documents[i]);
        state.documents.push_back(document);
        // activeDocument counts from 0. A value that matches no document, such as -1, leaves
        // active null, and activeDocumentName then gives an empty string.
        if (static_cast<int>(i) == session.activeDocument)
            state.active = document;
    }
    // Comes last so that a factory call finds the state filled. The factory holds its own share of
    // the state and no pointer to this host.
    m_registration = registerAutomationServer(inDesignProgId(versionCode(state.version)),
                                              [state = m_state] { return standin::makeHostApplication(state); });
}

StandinHost::~StandinHost() = default;

std::vector<std::string> StandinHost::topLevelTitles() const {
    return m_state->windowTitles;
}

const std::string& StandinHost::version() const {
    return m_state->version;
}

ObjectRef StandinHost::application() const {
    return standin::makeHostApplication(m_state);
}

Journal& StandinHost::journal() {
    return m_state->journal;
}

const Journal& StandinHost::journal() const {
    return m_state->journal;
}

const CallCounts& StandinHost::calls() const {
    return m_state->calls;
}

double StandinHost::scriptVersion() const {
    return m_state->scriptVersion;
}

std::vector<std::string> StandinHost::openDocumentNames() const {
    std::vector<std::string> names;
    for (const auto& document : m_state->documents)
        names.push_back(document->model.name);
    return names;
}

std::string StandinHost::activeDocumentName() const {
    return m_state->active ? m_state->active->model.name : std::string();
}

std::pair<std::string, std::u16string> StandinHost::selection(const std::string& documentName) const {
    const auto document = m_state->findByName(documentName);
    if (!document)
        return {};
    return {document->selectionPath, document->selectionText};
}
