// cesurix: the window.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <optional>
#include <string>

#include <QTimer>

#include "host/standin_host.h"
#include "ui/cesurix_application.h"
#include "ui/main_window.h"

namespace {

const char* const kUsage =
    R"(Usage: cesurix [OPTIONS]

Options:
  --session FILE          stand-in InDesign session (default: $CESURIX_SESSION; none: InDesign
                          is not running)
  --check-active-on-start run "Check active document" once the window shows
  --check-book-on-start   run "Check book" once the window shows
  --screenshot FILE       after the start check (if any), save a picture of the window to FILE
                          (PNG) and end
  --help                  this text

The stand-in InDesign's opens, closes, selections and zoom changes are printed on stderr.
)";

struct Options {
    std::optional<std::string> session;
    bool checkActive = false;
    bool checkBook = false;
    std::optional<std::string> screenshot;
    bool help = false;
};

bool parseOptions(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto value = [&]() -> std::optional<std::string> {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "cesurix: %s needs a value\n", arg.c_str());
                return std::nullopt;
            }
            return std::string(argv[++i]);
        };
        if (arg == "--session") {
            options.session = value();
            if (!options.session)
                return false;
        } else if (arg == "--screenshot") {
            options.screenshot = value();
            if (!options.screenshot)
                return false;
        } else if (arg == "--check-active-on-start") {
            options.checkActive = true;
        } else if (arg == "--check-book-on-start") {
            options.checkBook = true;
        } else if (arg == "--help" || arg == "-h") {
            options.help = true;
        } else {
            std::fprintf(stderr, "cesurix: unknown option \"%s\"\n%s", arg.c_str(), kUsage);
            return false;
        }
    }
    if (!options.session) {
        if (const char* fromEnv = std::getenv("CESURIX_SESSION"); fromEnv && *fromEnv)
            options.session = fromEnv;
    }
    return true;
}

bool shownOnStderr(JournalEntry::Kind kind) {
    switch (kind) {
    case JournalEntry::Kind::Open:
    case JournalEntry::Kind::Close:
    case JournalEntry::Kind::Select:
    case JournalEntry::Kind::Zoom:
        return true;
    case JournalEntry::Kind::Script:
        break;
    }
    return false;
}

} // namespace

int main(int argc, char** argv) {
    // Before the application object: Qt takes "--session" for its own session management.
    Options options;
    if (!parseOptions(argc, argv, options))
        return 2;
    if (options.help) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    CesurixApplication app(argc, argv);

    std::unique_ptr<StandinHost> host;
    if (options.session) {
        try {
            host = StandinHost::load(*options.session);
        } catch (const std::exception& error) {
            std::fprintf(stderr, "cesurix: %s\n", error.what());
            return 1;
        }
        host->journal().setListener([](const JournalEntry& entry) {
            if (shownOnStderr(entry.kind))
                std::fprintf(stderr, "InDesign: %s\n", entry.line().c_str());
        });
    }

    TForm1 form(host.get());
    app.setErrorReport([&form](const std::string& text) {
        form.VB.AddLine(text);
        form.VB.ShowError();
    });
    form.show();

    if (options.checkActive || options.checkBook || options.screenshot) {
        QTimer::singleShot(0, &form, [&form, &options] {
            if (options.checkBook)
                form.guarded([&] { form.IdboekClick(); });
            else if (options.checkActive)
                form.guarded([&] { form.IDActiefClick(); });
            if (options.screenshot) {
                // Let the rows and the status line paint before the picture is taken.
                QTimer::singleShot(200, &form, [&form, &options] {
                    if (!form.grab().save(QString::fromStdString(*options.screenshot), "PNG")) {
                        std::fprintf(stderr, "cesurix: cannot write %s\n", options.screenshot->c_str());
                        QCoreApplication::exit(1);
                        return;
                    }
                    form.close();
                });
            }
        });
    }
    const int status = app.exec();
    // The window has closed: the list, its records and the host's documents are the system's
    // to release, and freeing them one by one would only keep the process alive longer.
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(status);
}
