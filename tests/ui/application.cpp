// The one application object of the window tests: the program's own, which reports an error
// escaping into the event loop.

#include "tests/support/qt_application.h"
#include "ui/cesurix_application.h"

namespace {

const auto* const kApplication =
    ::testing::AddGlobalTestEnvironment(new testsupport::QtApplication<CesurixApplication>("ui_tests"));

} // namespace
