#pragma once

#include <string>
#include <utility>

#include <gtest/gtest.h>

#include <QApplication>
#include <QTemporaryDir>

namespace testsupport {

/// Makes a widget test program's one application object, of type `App`, before its first
/// test; it lives until the program ends. The user's data folder is a temporary one, so that
/// no test touches the real one. Register it once per program:
/// `::testing::AddGlobalTestEnvironment(new testsupport::QtApplication<QApplication>("name"))`.
template <class App = QApplication> class QtApplication final : public ::testing::Environment {
public:
    /// `program` becomes the application's name.
    explicit QtApplication(std::string program) : m_program(std::move(program)) {}

    void SetUp() override {
        // Static: removed at exit, while gtest never deletes its environments.
        static QTemporaryDir dataHome;
        qputenv("XDG_DATA_HOME", dataHome.path().toLocal8Bit());
        if (!QApplication::instance())
            new App(m_argc, m_argv);
    }

private:
    // The application keeps these for its lifetime; gtest keeps the environment to the end.
    std::string m_program;
    char* m_argv[2] = {m_program.data(), nullptr};
    int m_argc = 1;
};

} // namespace testsupport
