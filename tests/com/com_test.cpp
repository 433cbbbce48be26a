// The COM backend against the stand-in: in process (the server's objects called directly) and out
// of process (cesurix-standin.exe, reached like InDesign), and the check end to end over COM.

#include <windows.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/hyphenrec.h"
#include "host/com_server.h"
#include "host/standin_host.h"
#include "indesign/automation.h"
#include "indesign/com_automation.h"
#include "indesign/jump.h"
#include "indesign/object_kind.h"
#include "util/utf.h"

using ::testing::HasSubstr;

namespace {

namespace fs = std::filesystem;

// The out-of-process server is started with session.json from this folder, and the tests below
// pass the folder's documents to the check by full path.
const fs::path kSamples = fs::path(CESURIX_SOURCE_DIR) / "samples/demo";
const fs::path kGolden = fs::path(CESURIX_TEST_DATA) / "com/demo_book";

// Binary mode keeps CR LF and all other bytes as they are in the file, so two files can be
// compared exactly. A file that cannot be opened gives an empty string, not an error.
std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

/// What a program printed, its line ends as on Linux: a console program's text output on
/// Windows ends lines with CR LF.
std::string printed(const fs::path& path) {
    std::string text = readFile(path);
    // Each CR goes, also one with no LF after it. That suits captured program output; the files
    // the check saves are compared through readFile instead, with their line ends untouched.
    std::erase(text, '\r');
    return text;
}

// Turns the expected exception into text, so that a test can compare the whole message. An action
// that throws nothing gives "(no error)", which then shows up in the failed comparison; exceptions
// of other types pass through and fail the test.
std::string errorOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const AutomationError& error) {
        return error.what();
    }
    return "(no error)";
}

// wchar_t has 16 bits on Windows, so the UTF-16 units are copied one for one and a surrogate pair
// stays a pair: U+1F600 becomes D83D DE00.
std::wstring wide(const std::string& text) {
    const std::u16string units = utf8ToUtf16(text);
    return std::wstring(units.begin(), units.end());
}

/// A program run to its end, its output read from files.
struct ProgramRun {
    // The exit code of the program, or 999 from runToEnd if the program could not be started.
    DWORD status = 0;
    std::string out;
    std::string err;
};

/// Starts a program with stdout and stderr sent to files; the process handle is returned.
HANDLE start(const std::string& commandLine, const fs::path& outFile, const fs::path& errFile) {
    // Only the two files pass to the child: a server holding the test's own output would keep
    // CTest waiting after the test.
    for (DWORD which : {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE})
        SetHandleInformation(GetStdHandle(which), HANDLE_FLAG_INHERIT, 0);
    // TRUE makes handles created with these attributes inheritable. Together with the TRUE passed
    // to CreateProcessW below, this is what lets the child write to the two files.
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    // The sharing flags let the test read the file while the child still has it open for writing,
    // as journal() does with the running server. CREATE_ALWAYS empties a file left by an earlier
    // start.
    HANDLE out = CreateFileW(outFile.wstring().c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                             CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    HANDLE err = CreateFileW(errFile.wstring().c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                             CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = nullptr;
    startup.hStdOutput = out;
    startup.hStdError = err;
    PROCESS_INFORMATION process{};
    // CreateProcessW may write into the command line it is given, so it needs a buffer of its own
    // that can be changed, not a constant string.
    std::wstring line = wide(commandLine);
    const BOOL made =
        CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process);
    // The child has its own copies by now. Left open here, these handles would keep the files in
    // use and runToEnd could not remove them.
    CloseHandle(out);
    CloseHandle(err);
    if (!made)
        return nullptr;
    // Only the process handle is of use to the callers, who must close it; a null result means
    // that nothing was started.
    CloseHandle(process.hThread);
    return process.hProcess;
}

// Keeps a path with spaces together as one argument. Inner quotes are not escaped, which Windows
// paths do not need, as they cannot contain a double quote.
std::string quoted(const std::string& text) {
    return "\"" + text + "\"";
}

// Starts the program, waits for it and collects both outputs. The process id in the file names
// keeps test programs that run at the same time apart; runs within one test program follow each
// other and use the same names again.
ProgramRun runToEnd(const std::string& commandLine) {
    const fs::path base = fs::temp_directory_path() / ("cesurix-com-run-" + std::to_string(GetCurrentProcessId()));
    ProgramRun run;
    HANDLE process = start(commandLine, base.string() + ".out", base.string() + ".err");
    if (!process) {
        // No output files are read in this case: the texts stay empty, and 999 matches none of the
        // statuses the tests expect.
        run.status = 999;
        return run;
    }
    WaitForSingleObject(process, 60000);
    GetExitCodeProcess(process, &run.status);
    CloseHandle(process);
    // The output is read only after the process has ended, so it is complete, and before the files
    // are removed.
    run.out = printed(base.string() + ".out");
    run.err = printed(base.string() + ".err");
    fs::remove(base.string() + ".out");
    fs::remove(base.string() + ".err");
    return run;
}

// The arguments are appended as they stand, so callers put quotes round paths themselves.
std::string checkCommand(const std::string& arguments) {
    return quoted(CESURIX_CHECK_BIN) + " " + arguments;
}

/// Sets the server's stop event, as a user stopping it would.
void stopServers() {
    // The event can be opened only while some process holds it. With no server running the result
    // is null and nothing is done, so this may be called at any time.
    HANDLE event = OpenEventW(EVENT_MODIFY_STATE, FALSE, standin::ComServer::kStopEventName);
    if (event) {
        SetEvent(event);
        CloseHandle(event);
    }
}

/// A minimal session: one document with a story of two lines and a frame.
constexpr const char* kSession = R"({
  "format": "cesurix-session/1",
  "version": "CS5",
  "documents": [
    { "path": "ch1.indd", "pages": ["1"],
      "stories": [ { "lines": ["On the ham", "burger stand."], "frames": [ { "page": 0, "lines": 2 } ] } ] }
  ]
})";

// ---------------------------------------------------------------------------------------------
// In process: the server's own objects behind the client's conversions.

class InProcess : public ::testing::Test {
protected:
    // COM is initialised before the first dispatch object is made. The client then gets the host's
    // application only through its IDispatch, so each call in these tests passes through the
    // conversions on both sides.
    InProcess() {
        com::EnsureComInitialised();
        host = StandinHost::loadText(kSession, fs::temp_directory_path().string(), "session.json");
        IDispatch* dispatch = standin::DispatchForObject(host->application());
        app = com::WrapDispatch(dispatch);
        // Released after the wrapping, not before: the wrapper needs the object alive while it is
        // made.
        dispatch->Release();
    }

    // Runs JavaScript in the host through the client's own call, so the result has been converted
    // by the server and back by the client when a test sees it.
    Variant script(const char16_t* text) {
        return app->call(kDispDoScript, {Variant(text), Variant(kScriptLanguageJavaScript)});
    }

    // Declared before app, so destroyed after it: the client lets go of its object while the host
    // behind it still exists.
    std::unique_ptr<StandinHost> host;
    ObjectRef app;
};

TEST_F(InProcess, ValuesCrossBothWaysUnchanged) {
    struct Case {
        const char16_t* script;
        Variant expected;
    };
    const std::u16string nonBmp = u"\U0001F600 \u00E9";
    // The edges of each type: 2147483647 is the largest signed 32-bit integer, and 1.5 must stay a
    // fraction. The text with a NUL is built with its length, 3, since a constructor from the bare
    // pointer would stop at the NUL and give just "a". Arrays come empty, with an empty first
    // text, and with mixed element types.
    const Case cases[] = {
        {u"undefined", Variant()},
        {u"2147483647", Variant(2147483647)},
        {u"-3", Variant(-3)},
        {u"1.5", Variant(1.5)},
        {u"true", Variant(true)},
        {u"'\\uD83D\\uDE00 \\u00E9'", Variant(nonBmp)},
        {u"'a\\u0000b'", Variant(std::u16string(u"a\0b", 3))},
        {u"['x', 'y\\uD83D\\uDE00']", Variant(VariantArray{Variant(u"x"), Variant(u"y\U0001F600")})},
        {u"['', 'x']", Variant(VariantArray{Variant(u""), Variant(u"x")})},
        {u"['x', 2]", Variant(VariantArray{Variant(u"x"), Variant(2)})},
        {u"[]", Variant(VariantArray{})},
    };
    for (const Case& c : cases) {
        // Names the script in a failure, which would otherwise not show which row of the table it
        // came from.
        SCOPED_TRACE(utf16ToUtf8(c.script));
        EXPECT_EQ(script(c.script), c.expected);
    }
}

TEST_F(InProcess, ObjectsAndArraysOfObjectsKeepTheirIdentity) {
    const ObjectRef story = app->getObject(kDispActiveDocument)->getObject(kDispStories)->item(1);
    ASSERT_TRUE(story);
    EXPECT_TRUE(story->query(kIidStory));
    const ObjectRef character = story->getObject(kDispCharacters)->item(1);
    const VariantArray frames = character->get(kDispParentTextFrame).toArray();
    ASSERT_EQ(frames.size(), 1u);
    // An object inside an array must still be a usable object that answers for its own interface,
    // not just a value that counts as present.
    EXPECT_TRUE(frames[0].toObject()->query(kIidTextFrame));
    // The same host object gives the same client object.
    EXPECT_EQ(Variant(com::WrapDispatch(com::DispatchOf(story))), Variant(story));
    EXPECT_EQ(app->get(kDispParent), Variant());
}

TEST_F(InProcess, ErrorsCarryTheHostsText) {
    // The session has one document, so index 5 is out of range, and the message must give both
    // numbers.
    EXPECT_EQ(errorOf([&] { app->getObject(kDispDocuments)->item(5); }),
              "Index out of range: the application has 1 document; there is no document 5");
    // Only a part is compared, because the host puts its own words before the script's message.
    // The two letters outside ASCII must survive the way back.
    EXPECT_THAT(errorOf([&] { script(u"throw new Error('b\\u00F6\\u00F6m')"); }), HasSubstr("b\u00F6\u00F6m"));
    EXPECT_EQ(errorOf([&] { app->get("noSuchMember"); }),
              "Unknown name: the object has no member \"noSuchMember\"");
}

TEST_F(InProcess, AKindIsAskedOnceAndNamesOncePerKind) {
    // The session holds a single story, so both indexes lead to it, but the client gets two
    // objects and learns the kind of each separately.
    const ObjectRef story = app->getObject(kDispActiveDocument)->getObject(kDispStories)->item(1);
    const ObjectRef other = app->getObject(kDispActiveDocument)->getObject(kDispStories)->item(-1);
    // Fetching the stories has already made calls, so the counts are compared as differences from
    // this point.
    const CallCounts before = host->calls();
    ObjectRef probe = story;
    EXPECT_EQ(ObjectKind(probe), 25);
    EXPECT_EQ(ObjectKind(probe), 25);
    // Two ObjectKind calls cost 25 queries, not 50: the first tries the slots up to the match at
    // 25, the second is answered from what the first found.
    EXPECT_EQ(host->calls().query - before.query, 25u) << "slots 1 to 25, each once";
    story->get("Parent");
    other->get("parent");
    EXPECT_EQ(host->calls().name - before.name, 2u) << "the other story's kind is not known yet";
    ObjectRef otherProbe = other;
    ObjectKind(otherProbe);
    const ObjectRef third = app->getObject(kDispActiveDocument)->getObject(kDispStories)->item(1);
    ObjectRef thirdProbe = third;
    ObjectKind(thirdProbe);
    // Taken after the kind of the third object is known, so that only a name lookup could raise
    // the count. The spelling "PARENT" also shows that the stored name is found whatever its case.
    const uint64_t names = host->calls().name;
    third->get("PARENT");
    EXPECT_EQ(host->calls().name, names) << "a story's name is known from the first story";
}

// ---------------------------------------------------------------------------------------------
// Out of process: cesurix-standin.exe, reached through the running-object table.

TEST(ComNotRunning, TheCheckSaysInDesignIsNotRunning) {
    // A server left running by an earlier test run would be found by the check, and this test
    // would then fail.
    stopServers();
    const ProgramRun run = runToEnd(checkCommand("book"));
    EXPECT_EQ(run.status, 1u);
    EXPECT_THAT(run.err, HasSubstr("InDesign is not running"));
    // Version 7 is named as CS5 in the message, whereas the suite below connects with version 6.
    EXPECT_EQ(errorOf([] { CreateInDesign(7); }),
              "InDesign is not running: no automation server for InDesign.Application.CS5");
}

class OutOfProcess : public ::testing::Test {
protected:
    // Runs once for the whole suite: registers the server, starts it, and then tries to connect
    // until that works. The tests share this one server, so what one of them does to it is there
    // for the next.
    static void SetUpTestSuite() {
        com::EnsureComInitialised();
        const ProgramRun registered = runToEnd(quoted(CESURIX_STANDIN_BIN) + " /RegServer");
        ASSERT_EQ(registered.status, 0u) << registered.err;
        serverErr() = fs::temp_directory_path() / ("cesurix-standin-" + std::to_string(GetCurrentProcessId()) + ".err");
        // It registers within a second or two of its start. In a fresh wine prefix the first
        // start may fail while wine's RPC service starts ("RPC server unavailable"): start again.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        while (std::chrono::steady_clock::now() < deadline) {
            // A wait of zero milliseconds only asks whether the process has ended. The server is
            // therefore started on the first pass, when the handle is null, and again whenever it
            // has exited, but not while it is still starting up.
            if (!server() || WaitForSingleObject(server(), 0) == WAIT_OBJECT_0) {
                if (server())
                    CloseHandle(server());
                server() = start(quoted(CESURIX_STANDIN_BIN) + " --count-calls --session " +
                                     quoted((kSamples / "session.json").string()),
                                 serverErr().string() + ".out", serverErr());
                ASSERT_TRUE(server());
            }
            try {
                // A successful connection is the sign that the server is ready; until then the
                // error is swallowed and the loop tries again after 200 milliseconds.
                CreateInDesign(6);
                return;
            } catch (const AutomationError&) {
                std::this_thread::sleep_for(std::chrono::milliseconds(200));
            }
        }
        FAIL() << "the stand-in server did not register: " << readFile(serverErr());
    }

    static void TearDownTestSuite() {
        // Quit first; the event in case Quit cannot reach it.
        try {
            CreateInDesign(6)->call("Quit");
        } catch (const AutomationError&) {
        }
        stopServers();
        // Null if the suite never got a server started.
        if (server()) {
            // Killed, it would leave a stale class registration: only the last resort.
            if (WaitForSingleObject(server(), 30000) != WAIT_OBJECT_0)
                TerminateProcess(server(), 1);
            CloseHandle(server());
            server() = nullptr;
        }
    }

    // Returned by reference, since the set-up and the tear-down assign the handle through it. It
    // is null while there is no server.
    static HANDLE& server() {
        static HANDLE process = nullptr;
        return process;
    }
    static fs::path& serverErr() {
        static fs::path path;
        return path;
    }
    // What the server has written to stderr since its last start, read while it runs. It grows
    // over all tests of the suite, so tests look for parts of it and do not compare the whole.
    static std::string journal() { return printed(serverErr()); }

    ObjectRef app() { return CreateInDesign(6); }
};

TEST_F(OutOfProcess, ValuesObjectsAndErrorsCrossTheProcessBoundary) {
    const ObjectRef application = app();
    EXPECT_EQ(Variant(application), Variant(app())) << "one running object, one client object";
    // The hard cases of the in-process table once more, in one array, now that the values must be
    // carried between two processes.
    EXPECT_EQ(application->call(kDispDoScript, {Variant(u"['\\uD83D\\uDE00', 'a\\u0000b', 2.5]"),
                                                Variant(kScriptLanguageJavaScript)}),
              Variant(VariantArray{Variant(u"\U0001F600"), Variant(std::u16string(u"a\0b", 3)), Variant(2.5)}));
    const ObjectRef document = application->getObject(kDispDocuments)->item(1);
    EXPECT_TRUE(document->query(kIidDocument));
    // The refusal matters as much as the yes above: an object that agreed to any interface would
    // make ObjectKind pick the wrong kind.
    EXPECT_FALSE(document->query(kIidStory));
    const ObjectRef character = document->getObject(kDispStories)->item(1)->getObject(kDispCharacters)->item(1);
    const VariantArray frames = character->get(kDispParentTextFrame).toArray();
    ASSERT_FALSE(frames.empty());
    EXPECT_TRUE(frames[0].toObject()->query(kIidTextFrame));
    EXPECT_EQ(errorOf([&] { application->call(kDispDoScript, {Variant(u"throw new Error('boom')"),
                                                              Variant(kScriptLanguageJavaScript)}); }),
              "JavaScript error: Error: boom");
}

TEST_F(OutOfProcess, ADocumentThatVanishedGivesTheHostsError) {
    const std::string path = (kSamples / "brood.indd").string();
    const ObjectRef document = app()->call(kDispOpen, {Variant(utf8ToUtf16(path)), Variant(false)}).toObject();
    ASSERT_TRUE(document);
    // The client's reference outlives the document, so the next call still reaches the host, and
    // the error must come from there. The second argument is marked as omitted rather than given a
    // value.
    document->call(kDispClose, {Variant(kSaveOptionNo), Variant::omitted()});
    EXPECT_EQ(errorOf([&] { document->getText(kDispFullName); }),
              "Object is invalid: the document brood.indd has been closed");
}

TEST_F(OutOfProcess, TheBookCheckGivesTheGoldenOutputOverCom) {
    const fs::path out = fs::temp_directory_path() / "cesurix-com-book";
    // Files from an earlier run would otherwise be compared in place of ones this run failed to
    // write.
    fs::remove_all(out);
    const ProgramRun run = runToEnd(checkCommand("--count-calls book --save --out " + quoted(out.string())));
    EXPECT_EQ(run.status, 0u) << run.err;
    EXPECT_EQ(run.out, readFile(kGolden / "rows.txt"));
    for (const char* name : {"hyphens.txt", "hyphs_perpage.txt", "hyphs_alphabetic.txt"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(readFile(out / name), readFile(kGolden / name));
    }
    // The call counts go to stderr, so they do not disturb the rows compared above.
    EXPECT_THAT(run.err, HasSubstr("calls: "));
    EXPECT_THAT(journal(), HasSubstr("brood.indd window=false\nhost: close brood.indd save=no\n"));
    fs::remove_all(out);
}

TEST_F(OutOfProcess, TheCheckOfFilesOpensOnlyWhatIsNotOpen) {
    const ProgramRun run = runToEnd(checkCommand("open " + quoted((kSamples / "typesetting.indd").string()) + " " +
                                          quoted((kSamples / "brood.indd").string())));
    EXPECT_EQ(run.status, 0u) << run.err;
    EXPECT_NE(run.out, "");
    const std::string log = journal();
    // The whole log is searched, so the document must not have been opened by an earlier test of
    // the suite either. The log is printed on failure.
    EXPECT_EQ(log.find("typesetting.indd window="), std::string::npos) << log;
}

TEST_F(OutOfProcess, TheJumpSelectsAndZoomsInTheServer) {
    hyphenrec rec;
    rec.story = 1;
    rec.line = 1;
    int version = 6;
    // Called directly in the test program; the effect is visible only in the server's log, as the
    // selection takes place in the other process.
    indesign::CBClick({}, version, nullptr, rec);
    const std::string log = journal();
    // The space after -1 ends the number, so "word -10" would not match; the line end after 250
    // below does the same.
    EXPECT_THAT(log, HasSubstr("host: select rivers.indd story 1 line 1 word -1 "));
    EXPECT_THAT(log, HasSubstr("host: zoom 250\n"));
}

} // namespace
