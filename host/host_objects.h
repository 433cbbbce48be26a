#pragma once

#include <memory>

#include "indesign/automation.h"

struct HostState;

/// The application object of the stand-in: the root of its object model.
ObjectRef makeHostApplication(std::shared_ptr<HostState> host);
