// cesurix: the window.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include <QApplication>
#include <QDialog>
#include <QLocale>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QTimer>

#include "host/standin_host.h"
#include "ui/cesurix_application.h"
#include "ui/main_window.h"
#include "ui/translations/language.h"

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
  --screenshot-of WHAT    with --screenshot: "window" (default), "menu" (the options menu open)
                          or "box" (the About box over the window)
  --lang LANG             the language of the window: en or nl (default: $CESURIX_LANG, else
                          the system's language; English when it has no translation)
  --help                  this text

The stand-in InDesign's opens, closes, selections and zoom changes are printed on stderr, as
"host: " lines (as cesurix-check prints them).
)";

struct Options {
    std::optional<std::string> session;
    bool checkActive = false;
    bool checkBook = false;
    std::optional<std::string> screenshot;
    std::string screenshotOf = "window";
    std::string lang;
    bool help = false;
};

// Prints the reason itself before returning false, so main only has to end with 2. The window
// takes no operands: a bare word is reported as an unknown option.
bool parseOptions(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Reports a missing value under the option's own name, then leaves the decision to the
        // caller. Taking a value moves the loop's index past it.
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
        } else if (arg == "--screenshot-of") {
            const auto what = value();
            if (!what)
                return false;
            // Checked here so that takeScreenshot can treat everything other than "menu" and "box"
            // as the plain window.
            if (*what != "window" && *what != "menu" && *what != "box") {
                std::fprintf(stderr, "cesurix: --screenshot-of takes window, menu or box, not \"%s\"\n",
                             what->c_str());
                return false;
            }
            options.screenshotOf = *what;
        } else if (arg == "--lang") {
            const auto lang = value();
            if (!lang)
                return false;
            options.lang = *lang;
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
    // The environment is asked only when --session was not given, and an empty variable counts as
    // not set.
    if (!options.session) {
        if (const char* fromEnv = std::getenv("CESURIX_SESSION"); fromEnv && *fromEnv)
            options.session = fromEnv;
    }
    return true;
}

// Every kind is listed and there is no default, so a compiler that checks switches can point here
// when a new kind is added. Script entries are not printed.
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

/// The window with `over` (a menu or a box of its own) drawn where it shows on the screen.
QPixmap withPopup(QWidget& window, QWidget* over) {
    if (!over)
        return window.grab();
    // Both rectangles are in screen coordinates, so each is drawn at its corner minus the common
    // corner. A 400x300 window at (100,100) and a 200x250 menu at (450,120) give a 550x300 canvas
    // with the window at (0,0) and the menu at (350,20).
    const QRect area = window.geometry().united(over->geometry());
    QPixmap canvas(area.size());
    // Where the menu or box sticks out, parts of the canvas belong to neither picture; without the
    // fill their pixels would be undefined.
    canvas.fill(window.palette().color(QPalette::Window));
    QPainter painter(&canvas);
    painter.drawPixmap(window.geometry().topLeft() - area.topLeft(), window.grab());
    painter.drawPixmap(over->geometry().topLeft() - area.topLeft(), over->grab());
    return canvas;
}

// Needs options.screenshot to be set, and a running event loop: QCoreApplication::exit has no
// effect before exec. A failed write leaves the loop with 1, which main passes on as the exit
// status.
void saveScreenshot(TForm1& form, const Options& options, const QPixmap& picture) {
    if (!picture.save(QString::fromStdString(*options.screenshot), "PNG")) {
        std::fprintf(stderr, "cesurix: cannot write %s\n", options.screenshot->c_str());
        QCoreApplication::exit(1);
        return;
    }
    form.close();
}

void takeScreenshot(TForm1& form, const Options& options) {
    if (options.screenshotOf == "menu") {
        form.guarded([&] { form.OptiesBtnClick(); });
        // The wait gives the menu time to appear. The lambda refers to `options`, which lives in
        // main until the process ends.
        QTimer::singleShot(300, &form, [&form, &options] {
            auto* menu = form.findChild<QMenu*>(QStringLiteral("OptiePop"));
            const QPixmap picture = withPopup(form, menu);
            // A menu that was not found is null here and in withPopup, which then returns the
            // window alone.
            if (menu)
                menu->hide();
            saveScreenshot(form, options, picture);
        });
    } else if (options.screenshotOf == "box") {
        // The box is modal: it is taken and closed from inside its own event loop.
        QTimer::singleShot(300, &form, [&form, &options] {
            QWidget* box = nullptr;
            for (QWidget* widget : QApplication::topLevelWidgets())
                if (widget->objectName() == u"VraagForm" && widget->isVisible())
                    box = widget;
            // Taken before done() below closes the box, as it has to be visible to be drawn where
            // it stands.
            const QPixmap picture = withPopup(form, box);
            // The cast gives null both for a missing box and for a widget that is no dialog, so
            // done() is called only on a real one.
            if (auto* dialog = qobject_cast<QDialog*>(box))
                dialog->done(1);
            saveScreenshot(form, options, picture);
        });
        // Has to come after the timer is set: the call does not return while the modal box is
        // open, and it is the timer that closes it.
        form.guarded([&] { form.OverClick(); });
    } else {
        saveScreenshot(form, options, form.grab());
    }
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
    try {
        const char* fromEnv = std::getenv("CESURIX_LANG");
        const QString language = ChooseLanguage(QString::fromStdString(options.lang),
                                                QString::fromLocal8Bit(fromEnv ? fromEnv : ""), QLocale::system());
        // A missing translation is no reason to stop here, unlike in cesurix-check: the window
        // opens with its built-in texts. Only a language that ChooseLanguage refuses ends the
        // program, with 2.
        if (!InstallTranslation(language))
            std::fprintf(stderr, "cesurix: the %s translation is missing; the texts stay as built\n",
                         language.toStdString().c_str());
    } catch (const std::invalid_argument& error) {
        std::fprintf(stderr, "cesurix: %s\n", error.what());
        return 2;
    }

    std::unique_ptr<StandinHost> host;
    std::string sessionError;
    if (options.session) {
        try {
            host = StandinHost::load(*options.session);
        } catch (const std::exception& error) {
            // The window still starts, without InDesign, and says why in its question box.
            sessionError = error.what();
            std::fprintf(stderr, "cesurix: %s\n", error.what());
        }
    }
    if (host) {
        host->journal().setListener([](const JournalEntry& entry) {
            if (shownOnStderr(entry.kind))
                std::fprintf(stderr, "host: %s\n", entry.line().c_str());
        });
    }

    TForm1 form(host.get());
    // Set only once the form exists, as the handler refers to it and shows the error in the form's
    // own message box.
    app.setErrorReport([&form](const std::string& text) {
        form.VB.AddLine(text);
        form.VB.ShowError();
    });
    form.show();
    if (!sessionError.empty())
        form.reportSessionError(sessionError);

    if (options.checkActive || options.checkBook || options.screenshot) {
        // A delay of 0 runs this as soon as exec has started the event loop. The check and the
        // screenshot both need that loop, so they cannot simply be called here.
        QTimer::singleShot(0, &form, [&form, &options] {
            // When both start options are given, the book is checked and the active document is
            // not.
            if (options.checkBook)
                form.guarded([&] { form.IdboekClick(); });
            else if (options.checkActive)
                form.guarded([&] { form.IDActiefClick(); });
            // The picture's timer starts after the check has returned, so a long check does not
            // use up the 200 ms.
            if (options.screenshot) {
                // Let the rows and the status line paint before the picture is taken.
                QTimer::singleShot(200, &form, [&form, &options] { takeScreenshot(form, options); });
            }
        });
    }
    // Normally 0; it is 1 when the screenshot could not be written.
    const int status = app.exec();
    // The window has closed: the list, its records and the host's documents are the system's
    // to release, and freeing them one by one would only keep the process alive longer.
    std::fflush(stdout);
    // _Exit does not promise to write out stdio's buffers, so both streams are flushed before it.
    std::fflush(stderr);
    std::_Exit(status);
}
