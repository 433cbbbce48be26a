// The one application object of the dialog tests.

#include "tests/support/qt_application.h"

namespace {

const auto* const kApplication =
    ::testing::AddGlobalTestEnvironment(new testsupport::QtApplication<QApplication>("dialogs_tests"));

} // namespace
