// cesurix-check: the checks and file commands of the window, without a window.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>

#include <shellapi.h>
#endif

#include "app/check_ports.h"
#include "commands/row_count_view.h"
#include "commands/save_command.h"
#include "core/ansi_codepage.h"
#include "core/file_bytes.h"
#include "core/list_files.h"
#include "core/list_prefetch.h"
#include "core/ordering.h"
#include "core/review.h"
#include "core/review_patterns.h"
#include "commands/program_state.h"
#include "util/utf.h"
#include "core/user_locale.h"
#include "host/session_model.h"
#include "host/standin_host.h"
#include "commands/check_commands.h"
#include "commands/file_commands.h"
#include "commands/list_commands.h"
#include "util/file_utils.h"
#include "util/paths.h"
#include "util/side_by_side.h"
#ifdef _WIN32
#include "indesign/com_automation.h"
#endif

#ifdef CESURIX_TRANSLATIONS
#include <stdexcept>

#include <QCoreApplication>
#include <QLocale>

#include "ui/translations/language.h"
#endif

namespace {

// Wrong usage gives 2 from main, before any check starts; run itself ends with 0 or 1 only.
constexpr int kExitOk = 0;
constexpr int kExitError = 1;
constexpr int kExitUsage = 2;

const char* const kUsage =
    R"(Usage:
  cesurix-check [OPTIONS] active            check the active document
  cesurix-check [OPTIONS] book              check the first open book
  cesurix-check [OPTIONS] open FILE...      as "Load file to check" with these files chosen, in this order
  cesurix-check [OPTIONS] drop FILE...      as dropping these files on the window, in this order

Options:
  --session FILE   stand-in InDesign session (default: $CESURIX_SESSION; none: on Windows the
                   InDesign that answers its ProgIDs over COM, elsewhere InDesign is not running)
  --no-tables --no-footnotes --soft --pages   the "Include" options, else their start values
  --locale NAME    collation and the analysis's code page (default: from the environment)
  --lang LANG      print the status and message texts in LANG (en or nl) as the window shows
                   them; without it they are printed as built, whatever the locale
  --hyphen C       display hyphen of the printed rows: ! _ ~ -
  --save           after the command, the save command (three files into the default folder)
  --review         review the breaks: flags after the rows, accepted words left out, and with
                   --save also hyphs_review.txt and hyphs_accepted.txt
  --accepted FILE  with --review: the accepted words from FILE (default: hyphs_accepted.txt
                   in the default folder)
  --out DIR        with --save: the default folder becomes DIR just before saving (not empty)
  --count-calls    at the end, the calls made to InDesign, by kind, on stderr
                   ("calls: get N, put N, call N, query N, name N; total N"); also when
                   $CESURIX_COUNT_CALLS is set and not empty
  -q               no progress output
  --help           this text

The list's rows go to stdout, one per line; status texts, messages, the host's opens,
closes, selections and zooms, and the progress go to stderr (control characters escaped).
--save saves nothing for an empty list or after a command that showed an error.
Exit status: 0; 1 when an error was shown or the save was refused; 2 for wrong usage.
)";

struct Options {
    std::string command;
    std::vector<std::string> files;
    std::optional<std::string> session;
    std::optional<std::string> locale;
    std::optional<std::string> out;
    std::optional<std::string> accepted;
    // The position of the token in hyphenTagOf's table, 0 to 3; without --hyphen it stays 0, the
    // "!".
    int hyphenTag = 0;
    bool noTables = false;
    bool noFootnotes = false;
    bool soft = false;
    bool pages = false;
    bool save = false;
    bool review = false;
    bool quiet = false;
    bool countCalls = false;
    bool help = false;
    std::optional<std::string> lang;
};

// Thrown while the arguments are read and caught in main, which prints it with the usage text. It
// does not derive from std::exception, so a handler for that type would let it through.
struct UsageError {
    std::string message;
};

// The tag is the token's place in the table, so "~" gives 2. The whole value is compared: "~~" or
// an empty value is refused.
int hyphenTagOf(const std::string& value) {
    static const char* const kTokens[] = {"!", "_", "~", "-"};
    for (int tag = 0; tag < 4; ++tag)
        if (value == kTokens[tag])
            return tag;
    throw UsageError{"--hyphen takes one of ! _ ~ -, not \"" + value + "\""};
}

// Works in two steps: the loop takes the arguments one by one, then the checks below it look at
// the combination. That is why "--out DIR active --save" is accepted although --save comes last.
// The first problem found ends the reading with a UsageError.
Options parseOptions(int argc, char** argv) {
    Options options;
    bool onlyOperands = false;
    // Moves the caller's index on, so the loop does not read the value again as an argument. The
    // value may itself begin with a dash, which "--hyphen -" depends on.
    auto valueOf = [&](int& i, const char* name) -> std::string {
        if (i + 1 >= argc)
            throw UsageError{std::string(name) + " needs a value"};
        return argv[++i];
    };
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // The first operand is the command and later ones are its files. After "--" a file name
        // may begin with a dash; a lone "-" is an operand even without it.
        if (onlyOperands || arg.empty() || arg[0] != '-' || arg == "-") {
            if (options.command.empty())
                options.command = arg;
            else
                options.files.push_back(arg);
        } else if (arg == "--") {
            onlyOperands = true;
        } else if (arg == "--help" || arg == "-h") {
            options.help = true;
        } else if (arg == "--session") {
            options.session = valueOf(i, "--session");
        } else if (arg == "--lang") {
            options.lang = valueOf(i, "--lang");
#ifndef CESURIX_TRANSLATIONS
            // The option is refused with exit status 2 rather than ignored, so a caller who asked
            // for a language does not get the texts as built.
            throw UsageError{"--lang needs a build with the window's translations (Qt)"};
#endif
        } else if (arg == "--locale") {
            options.locale = valueOf(i, "--locale");
        } else if (arg == "--hyphen") {
            options.hyphenTag = hyphenTagOf(valueOf(i, "--hyphen"));
        } else if (arg == "--out") {
            options.out = valueOf(i, "--out");
            // An empty folder would make the files land in "/".
            if (options.out->empty())
                throw UsageError{"--out needs a folder, not an empty name"};
        } else if (arg == "--no-tables") {
            options.noTables = true;
        } else if (arg == "--no-footnotes") {
            options.noFootnotes = true;
        } else if (arg == "--soft") {
            options.soft = true;
        } else if (arg == "--pages") {
            options.pages = true;
        } else if (arg == "--review") {
            options.review = true;
        } else if (arg == "--accepted") {
            options.accepted = valueOf(i, "--accepted");
            if (options.accepted->empty())
                throw UsageError{"--accepted needs a file, not an empty name"};
        } else if (arg == "--save") {
            options.save = true;
        } else if (arg == "--count-calls") {
            options.countCalls = true;
        } else if (arg == "-q") {
            options.quiet = true;
        } else {
            throw UsageError{"unknown option " + arg};
        }
    }
    // Help needs no command, so it leaves before the combination checks. The loop has run to its
    // end by then: an unknown option next to --help is still an error.
    if (options.help)
        return options;
    if (options.command.empty())
        throw UsageError{"no command given"};
    // After these checks the command is one of the four known names, and only open and drop carry
    // files. run relies on this: its last branch takes whatever is left to be drop.
    const bool takesFiles = options.command == "open" || options.command == "drop";
    if (!takesFiles && options.command != "active" && options.command != "book")
        throw UsageError{"unknown command " + options.command};
    if (takesFiles && options.files.empty())
        throw UsageError{options.command + " needs at least one file"};
    if (!takesFiles && !options.files.empty())
        throw UsageError{options.command + " takes no files"};
    // The folder is read only by the save step, so without --save the option would silently do
    // nothing.
    if (options.out && !options.save)
        throw UsageError{"--out needs --save"};
    if (options.accepted && !options.review)
        throw UsageError{"--accepted needs --review"};
    return options;
}

/// Paths as a file dialog or a drop gives them: absolute.
std::vector<std::string> absolutePaths(const std::vector<std::string>& paths) {
    std::vector<std::string> result;
    for (const std::string& path : paths) {
        std::error_code error;
        // The overload with an error code does not throw for a path it cannot resolve; that path
        // is passed on as given. Each input yields one result in the same place, and ".." is
        // removed by text alone: "/a/b/../c" becomes "/a/c".
        const std::filesystem::path absolute = std::filesystem::absolute(path, error);
        result.push_back(error ? path : absolute.lexically_normal().string());
    }
    return result;
}

// A name put behind the result lands inside the folder: "/tmp/out" becomes "/tmp/out/", and a
// folder that already ends in a separator stays as it is.
std::string withTrailingSlash(std::string folder) {
    if (folder.empty() || !util::isPathSeparator(folder.back()))
#ifdef _WIN32
        folder += '\\'; // the files are named to the user as Windows names them
#else
        folder += '/';
#endif
    return folder;
}

bool shownOnStderr(const JournalEntry& entry) {
    return entry.kind == JournalEntry::Kind::Open || entry.kind == JournalEntry::Kind::Close ||
           entry.kind == JournalEntry::Kind::Select || entry.kind == JournalEntry::Kind::Zoom;
}

#ifdef CESURIX_TRANSLATIONS
/// The headless ports with the texts in the language of --lang.
class TranslatedWindow final : public CheckWindowPort {
public:
    explicit TranslatedWindow(TextWindow& shown) : m_shown(shown) {}

    // The status text is the only thing changed on its way; the other calls are handed to the
    // wrapped window as they come.
    void ShowStatus(const std::string& text) override { m_shown.ShowStatus(CommandText(text).toStdString()); }
    void UpdateButtons(bool enabled) override { m_shown.UpdateButtons(enabled); }
    void ShowCurrentWord() override { m_shown.ShowCurrentWord(); }
    void setEditText(const std::u16string& text) override { m_shown.setEditText(text); }
    void processMessages() override { m_shown.processMessages(); }
    void showProgress(int position) override { m_shown.showProgress(position); }
    void hideProgress() override { m_shown.hideProgress(); }
    void setExitHint(const std::string& hint) override { m_shown.setExitHint(hint); }
    void startTimer(int intervalMs) override { m_shown.startTimer(intervalMs); }
    void stopTimer() override { m_shown.stopTimer(); }
    void setBusy(bool busy) override { m_shown.setBusy(busy); }
    void ShowWordList() override { m_shown.ShowWordList(); }

private:
    TextWindow& m_shown;
};

// Lines are translated one at a time as they are added, because TextMessages later joins them into
// one escaped line. ShowError goes to the wrapped object, so its errorShown() holds with and
// without --lang.
class TranslatedMessages final : public MessagePort {
public:
    explicit TranslatedMessages(TextMessages& shown) : m_shown(shown) {}

    void AddLine(const std::string& line) override { m_shown.AddLine(CommandText(line).toStdString()); }
    void setAtCursor(bool atCursor) override { m_shown.setAtCursor(atCursor); }
    int ShowError() override { return m_shown.ShowError(); }
    int ShowInfo() override { return m_shown.ShowInfo(); }
    int Ask() override { return m_shown.Ask(); }

private:
    TextMessages& m_shown;
};
#endif

constexpr const char* kFailedCommandNotSaved = "error: The command failed: nothing saved\n";

// A pass over the rows with each entry's occurrences as `order` gives them: a row's word and
// records are asked for a few rows ahead of its turn.
void prefetchAhead(const ProgramState& state, const core::EntryRuns& order, int row) {
    // Row r owns the refs from start[r] up to start[r + 1], so start has one entry more than there
    // are rows. With 11 entries, 9 is the last row that may be looked at; near the end of the list
    // the function does nothing.
    const size_t ahead = static_cast<size_t>(row) + core::kPrefetchStep;
    if (ahead + 1 >= order.start.size())
        return;
    // A prefetch is only a hint to the processor: it changes no data, and leaving it out would
    // alter the speed but not the printed rows.
    __builtin_prefetch(state.WordList.word(static_cast<int>(ahead)).data());
    for (size_t r = order.start[ahead]; r < order.start[ahead + 1]; ++r)
        __builtin_prefetch(order.refs[r].rec);
}

// One row as printed: the row's text in the list, then the review's flags after a TAB. The
// rows are printed in list order: the records of the rows ahead are asked for meanwhile.
void appendRow(std::string& out, const ProgramState& state, int row, const core::EntryRuns* order = nullptr) {
    if (order)
        prefetchAhead(state, *order, row);
    else
        core::prefetchAhead(state.WordList, row);
    commands::AppendRowText(out, state, row, order);
    if (state.Review.on) {
        // The mask keeps bits outside the review's own flags out of the output. A row with no flag
        // left gets no TAB either, so a reader must treat that last column as optional.
        const uint8_t flags = core::EntryFlags(state.WordList, row) & review::kAllFlags;
        if (flags)
            out += "\t" + core::ReviewFlagNames(flags);
    }
    out += '\n';
}

void writeOut(const std::string& text) {
    std::fwrite(text.data(), 1, text.size(), stdout);
}

// Shared by MadeRows and printRows: 19,999 rows are handled in one go, while 20,000 are split into
// two halves of 10,000.
constexpr int kSideBySideRows = 20'000;
// 64 KiB, or 65,536 bytes. The size is tested after a whole row was added, so a written block can
// be longer than this by part of a row.
constexpr size_t kBlockBytes = size_t{64} << 10;

/// The list's rows, put together before they are printed. A long list's second half is put
/// together on a thread of its own.
class MadeRows final {
public:
    /// `order` as SaveLists hands it to its listDone.
    MadeRows(const ProgramState& state, const core::EntryRuns* order) {
        const int rows = state.WordList.count();
        // Equal counts mean "not split". An odd count gives the extra row to the second half:
        // 20,001 rows become 10,000 and 10,001.
        const int firstRows = rows >= kSideBySideRows ? rows / 2 : rows;
        if (firstRows == rows) {
            make(state, order, 0, rows, m_first);
            return;
        }
        // Each half fills a string of its own and takes the state as const, so the two share no
        // output. Both lambdas refer to locals of this constructor, so they must have finished
        // before it returns.
        util::RunSideBySide([&] { make(state, order, 0, firstRows, m_first); },
                            [&] { make(state, order, firstRows, rows, m_second); });
    }

    void print() const {
        writeOut(m_first);
        writeOut(m_second);
    }

private:
    static void make(const ProgramState& state, const core::EntryRuns* order, int from, int to, std::string& text) {
        // Room for the rows as a guess from their first few, so the text is rarely moved.
        for (int row = from; row < to; ++row) {
            appendRow(text, state, row, order);
            // Runs once, after the thousandth row. If those rows took 30,000 bytes and the range
            // has 10,000 rows, the guess is 30 * 10,000 * 9 / 8 = 337,500 bytes; the extra eighth
            // allows for longer rows later on. A range of fewer than 1,000 rows reserves nothing.
            if (row == from + 999)
                text.reserve(text.size() / 1000 * static_cast<size_t>(to - from) * 9 / 8);
        }
    }

    std::string m_first;
    // Stays empty when the list was not split, so print can write both strings without asking.
    std::string m_second;
};

/// The list's rows on stdout. A long list's second half is put together on a thread of its own
/// while the first is written.
void printRows(const ProgramState& state) {
    const int rows = state.WordList.count();
    const int firstRows = rows >= kSideBySideRows ? rows / 2 : rows;
    // Serves both cases: for a short list firstRows is the whole list, for a long one it is the
    // half that is written while the other is being put together.
    const auto writeFirst = [&] {
        std::string block;
        for (int row = 0; row < firstRows; ++row) {
            appendRow(block, state, row);
            if (block.size() >= kBlockBytes) {
                writeOut(block);
                block.clear();
            }
        }
        // The rows left after the last full block; for an empty list this writes nothing.
        writeOut(block);
    };
    if (firstRows == rows) {
        writeFirst();
        return;
    }
    // Collected in memory and not written from its own thread: writing waits until the first half
    // is out, which keeps stdout in list order.
    std::string second;
    util::RunSideBySide(writeFirst, [&] {
        for (int row = firstRows; row < rows; ++row)
            appendRow(second, state, row);
    });
    writeOut(second);
}

/// The save command after the command ran. The window's Save button is off for an empty list,
/// and a failed command leaves a list that must not replace the files: both are refused with
/// an error line and false, the files untouched. A kept damaged file is told in the status.
/// The rows are put together into `rows` while the files are still synced, once the order
/// the list keeps is known, to be printed after the save.
bool saveAfterCommand(const Options& options, ProgramState& state, CheckWindowPort& window,
                      const TextMessages& messages, MessagePort& shownMessages, std::optional<MadeRows>& rows) {
    // The plain TextMessages is asked, not the port that shows the texts, because only it
    // remembers that an error was shown.
    if (messages.errorShown()) {
        std::fprintf(stderr, "%s", kFailedCommandNotSaved);
        return false;
    }
    if (state.WordList.count() == 0) {
        std::fprintf(stderr, "error: The list is empty: nothing saved\n");
        return false;
    }
    // Comes after both refusals, so a refused save neither changes the default folder nor touches
    // the one named by --out. The command itself has already run with the earlier default folder.
    if (options.out) {
        state.DefaultFolder = withTrailingSlash(*options.out);
        ForceFolders(state.DefaultFolder);
    }
    // The rows are fully built inside the callback and MadeRows keeps only text, so `order` need
    // not live longer than that call. If the save fails before calling back, `rows` stays empty
    // and run prints the list the ordinary way.
    const std::string kept =
        commands::SaveLists(state, shownMessages, [&](const core::EntryRuns* order) { rows.emplace(state, order); });
    // Told as a status and not as an error: the save still counts as done and the exit status is
    // not raised by it.
    if (!kept.empty())
        window.ShowStatus(commands::KeptDamagedStatus(kept));
    return true;
}

// For the environment variable any text that is not empty counts as yes, even "0".
bool countCallsWanted(const Options& options) {
    const char* fromEnvironment = std::getenv("CESURIX_COUNT_CALLS");
    return options.countCalls || (fromEnvironment && *fromEnvironment);
}

// Goes from session to settings, command, save and printed rows. It returns to main only when the
// session cannot be loaded; otherwise it ends the process itself, so nothing placed after the call
// in main would run.
int run(const Options& options) {
    std::unique_ptr<StandinHost> host;
    std::string sessionPath = options.session.value_or("");
    if (!options.session) {
        const char* fromEnvironment = std::getenv("CESURIX_SESSION");
        if (fromEnvironment)
            sessionPath = fromEnvironment;
    }
    if (!sessionPath.empty()) {
        try {
            host = StandinHost::load(sessionPath);
        } catch (const SessionError& error) {
            std::fprintf(stderr, "error: %s\n", EscapeControls(error.what()).c_str());
            return kExitError;
        }
        // Set before the command starts, so that what the command makes the host do is reported
        // too.
        host->journal().setListener([](const JournalEntry& entry) {
            if (shownOnStderr(entry))
                std::fprintf(stderr, "host: %s\n", EscapeControls(entry.line()).c_str());
        });
    }

    commands::RowCountView view;
    ProgramState state(&view);
    TextWindow window(state, stderr, options.quiet);
    TextMessages messages(stderr);
    const std::string locale = options.locale ? *options.locale : core::ctypeLocaleFromEnvironment();
    state.AnsiCodePage = core::LocaleAnsiCodePage(locale);
    state.Review.on = options.review;
    // front() needs the list of languages to hold at least one entry already; this replaces the
    // first and leaves any others alone.
    state.Review.languages.front() = core::DictionaryOfLocale(locale);
    if (options.accepted)
        state.Review.acceptedFile = absolutePaths({*options.accepted}).front();
    // Cuts off the encoding and the modifier: "nl_NL.UTF-8" becomes "nl_NL" and "de_DE@euro"
    // becomes "de_DE". A name with neither is used whole. Without --locale the state keeps the
    // collation it started with, although the code page still follows the environment.
    if (options.locale)
        state.CollationLocale = options.locale->substr(0, options.locale->find_first_of(".@"));
    state.Include.mettabel = !options.noTables;
    state.Include.metfootnotes = !options.noFootnotes;
    state.Include.plussoft = options.soft;
    state.Include.pagenumbers = options.pages;
    commands::excla1Click(state.HyphenToken, options.hyphenTag);
    // Without a stand-in, InDesign is whatever the system runs; its version comes from the
    // titles of the system's windows (on Linux: none, so CS5, which nothing answers).
#ifdef _WIN32
    const com::SystemWindowTitles systemTitles;
    // The cast gives both branches one pointer type; the two classes have no common type that the
    // compiler would pick by itself.
    const WindowTitles* titles = host ? static_cast<const WindowTitles*>(host.get()) : &systemTitles;
#else
    const WindowTitles* titles = host.get();
#endif
#ifdef CESURIX_TRANSLATIONS
    // Only --lang translates: scripts read the texts as built.
    TranslatedWindow translatedWindow(window);
    // Both wrappers only refer to the plain window and messages, which therefore have to be
    // declared before them and live as long.
    TranslatedMessages translatedMessages(messages);
    CheckWindowPort& shownWindow = options.lang ? static_cast<CheckWindowPort&>(translatedWindow) : window;
    MessagePort& shownMessages = options.lang ? static_cast<MessagePort&>(translatedMessages) : messages;
#else
    CheckWindowPort& shownWindow = window;
    MessagePort& shownMessages = messages;
#endif
    commands::CheckEnvironment env{state, shownWindow, shownMessages, titles};

    bool escaped = false;
    // Tells a failure of the command from one of the save: it is set between the two, so an
    // exception thrown while saving does not add the line that the command failed.
    bool commandDone = false;
    bool saveRefused = false;
    // Declared outside the try so that rows already put together are still printed when the save
    // throws afterwards.
    std::optional<MadeRows> madeRows;
    try {
        if (options.command == "active")
            commands::IDActiefClick(env);
        else if (options.command == "book")
            commands::IdboekClick(env);
        else if (options.command == "open")
            commands::AfbrSpeedOpen(env, absolutePaths(options.files));
        else
            commands::DropFiles(env, absolutePaths(options.files));
        commandDone = true;
        if (options.save)
            saveRefused = !saveAfterCommand(options, state, shownWindow, messages, shownMessages, madeRows);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "error: %s\n", EscapeControls(error.what()).c_str());
        if (options.save && !commandDone)
            std::fprintf(stderr, "%s", kFailedCommandNotSaved);
        escaped = true;
    }

    // The rows are printed after an error too, with whatever the list holds then; the exit status
    // tells that something went wrong.
    if (madeRows)
        madeRows->print();
    else
        printRows(state);
    // Looked at only now, so an error shown during the save counts as much as one shown by the
    // command.
    const int status = escaped || saveRefused || messages.errorShown() ? kExitError : kExitOk;
    // The list, its records and the host's documents are the system's to release: freeing
    // them one by one would only delay the end. Everything written is flushed first.
    std::fflush(stdout);
    if (countCallsWanted(options)) {
        if (host)
            std::fprintf(stderr, "calls: %s\n", host->calls().line().c_str());
#ifdef _WIN32
        else
            std::fprintf(stderr, "calls: %s\n", com::SentCalls().line().c_str());
#endif
    }
    std::fflush(stderr);
    // Runs no destructors and no exit handlers, and does not promise to write out buffered output.
    // Anything new that must be finished before the end belongs above this line.
    std::_Exit(status);
}

} // namespace

int main(int argc, char** argv) {
    core::KeepReleasedMemory();
#ifdef _WIN32
    // argv holds the ANSI code page's reading of the command line: take the system's UTF-16
    // one, so that any file name arrives whole, as UTF-8.
    std::vector<std::string> arguments;
    // On failure the result is null and `arguments` stays empty, so the argv given to main is used
    // after all. The strings come in one block, which is why a single LocalFree releases them.
    if (int count = 0; LPWSTR* wide = ::CommandLineToArgvW(::GetCommandLineW(), &count)) {
        for (int i = 0; i < count; ++i)
            arguments.push_back(utf16ToUtf8(std::u16string_view(reinterpret_cast<const char16_t*>(wide[i]))));
        ::LocalFree(wide);
    }
    // These point into the strings of `arguments`, which must not be changed or moved from here
    // on. Both vectors live as long as main, as the Qt application below goes on using argv.
    std::vector<char*> pointers;
    for (std::string& argument : arguments)
        pointers.push_back(argument.data());
    pointers.push_back(nullptr);
    if (!arguments.empty()) {
        argc = static_cast<int>(arguments.size());
        argv = pointers.data();
    }
#endif
    Options options;
    try {
        options = parseOptions(argc, argv);
    } catch (const UsageError& error) {
        std::fprintf(stderr, "cesurix-check: %s\n\n%s", EscapeControls(error.message).c_str(), kUsage);
        return kExitUsage;
    }
    if (options.help) {
        std::fputs(kUsage, stdout);
        return kExitOk;
    }
#ifdef CESURIX_TRANSLATIONS
    // With a count of 1 Qt sees the program's name only and cannot take one of the command's
    // options for its own.
    int qtArgc = 1; // the application keeps a reference to it
    // Kept outside the block below because the translation has to stay installed while run prints
    // its texts.
    std::unique_ptr<QCoreApplication> application;
    if (options.lang) {
        application = std::make_unique<QCoreApplication>(qtArgc, argv);
        try {
            // The window passes $CESURIX_LANG and the system's locale here; the empty text and the
            // C locale keep both out of the choice, so the output depends on --lang alone.
            const QString language = ChooseLanguage(QString::fromStdString(*options.lang), {}, QLocale::c());
            if (!InstallTranslation(language)) {
                std::fprintf(stderr, "cesurix-check: the %s translation is missing\n", language.toStdString().c_str());
                return kExitError;
            }
        } catch (const std::invalid_argument& error) {
            std::fprintf(stderr, "cesurix-check: %s\n\n%s", error.what(), kUsage);
            return kExitUsage;
        }
    }
#endif
    return run(options);
}
