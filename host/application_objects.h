#pragma once

#include <memory>

#include "indesign/automation.h"

struct HostState;
struct OpenDocument;

// The application, the root of the stand-in's object model, and what hangs from it directly:
// documents, books, windows and the script preferences.

namespace standin {

/// The application object of the stand-in.
ObjectRef makeHostApplication(std::shared_ptr<HostState> host);
ObjectRef makeDocument(const std::shared_ptr<HostState>& host, const std::shared_ptr<OpenDocument>& document);

} // namespace standin
