/*
 * Finds open documents by scanning the list in order, so the first match wins, and closes them
 * while choosing a successor for the active one.
 */
#include "host/host_state.h"

#include <algorithm>

#include "host/script_engine.h"

HostState::HostState() = default;
HostState::~HostState() = default;

std::shared_ptr<OpenDocument> HostState::findByPath(const std::string& path) const {
    for (const auto& document : documents)
        if (!document->model.path.empty() && document->model.path == path)
            return document;
    return nullptr;
}

std::shared_ptr<OpenDocument> HostState::findByName(const std::string& name) const {
    for (const auto& document : documents)
        if (document->model.name == name)
            return document;
    return nullptr;
}

// Marks the document closed as well as unlisting it, since other holders may keep the object
// alive.
void HostState::close(const std::shared_ptr<OpenDocument>& document) {
    document->open = false;
    std::erase(documents, document);
    if (active == document) {
        active = nullptr;
        for (const auto& other : documents)
            if (other->window) {
                // Windowless documents are passed over; if no other has a window, active stays
                // null.
                active = other;
                break;
            }
    }
}
