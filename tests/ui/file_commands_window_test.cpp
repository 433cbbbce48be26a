/*
 * Runs the main window's open command and its file drops against a StandinHost and compares the
 * word list, the default folder, the current file, the joined file and the message boxes. The
 * fixture starts each test with a one-word list and a default folder that holds no test file, so a
 * command that changed nothing can be told from one that did. The open dialog and the message
 * boxes are answered by TestScope objects, whose records the tests read back. A drop goes either
 * straight to HandleDroppedFiles() or as a Qt event through deliver(); settle() then runs the
 * event loop before results are read.
 */
#include "ui/main_window_files.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

#include "commands/check_commands.h"
#include "commands/program_state.h"
#include "dialogs/vraag_box.h"
#include "host/standin_host.h"
#include "tests/host/temp_folder.h"
#include "tests/ui/form_controls.h"
#include "ui/main_window.h"
#include "ui/word_list_model.h"
#include "util/utf.h"

using ::testing::ElementsAre;
using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::UnorderedElementsAre;

namespace {

// The trailing slash lets file names be appended directly, and DefaultFolder is compared with this
// same text after a check.
const std::string kData = std::string(CESURIX_TEST_DATA) + "/jump/";

// Two plain word lists, a numbered list and a binary file.
constexpr const char* kListA = "ham-burger hamburger\r\n1:1:-1:-1:-1:-1:1:1:-1:-1\r\n";
constexpr const char* kListB = "kaas-schaaf kaasschaaf\r\n1:2:-1:-1:-1:-1:1:2:-1:-1\r\n";
constexpr const char* kNumbered = "1 divi-sion\r\n2:30:-1:-1:-1:-1:1:30:1:-1\r\n";
// The length is passed because the bytes contain NULs: 8 + 4 + 4 + 4 = 20. Without it the string
// would end at the first NUL, after 8 bytes.
const std::string kBinary("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x10", 20);

// Binary mode keeps CR LF and a final Ctrl-Z as they are on disk, which the byte comparisons of
// the joined file need. A file that cannot be opened reads as an empty string.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

bool exists(const std::string& path) {
    return std::filesystem::exists(path);
}

class FileCommandsWindow : public ::testing::Test {
protected:
    void SetUp() override {
        // The host comes first because the window is given a raw pointer to it.
        host = StandinHost::load(kData + "book-session.json");
        form = std::make_unique<TForm1>(host.get());
        form->show();
        form->FormActivate();
        settle();
        a = folder.write("a.txt", kListA);
        b = folder.write("b.txt", kListB);
        numbered = folder.write("numbered.txt", kNumbered);
        binary = folder.write("picture.png", kBinary);
        // The list the user had before.
        form->state().WordList.add(u"be!fore");
        // Brings the view in line with the list, so a later row count of 1 shows that the view
        // kept this entry too.
        form->ShowWordList();
        form->state().DefaultFolder = "/elsewhere/";
    }
    void TearDown() override {
        // The window goes before the host whose raw pointer it was given.
        form.reset();
        host.reset();
    }

    std::vector<std::string> words() const {
        std::vector<std::string> out;
        const TMyStringList& list = form->state().WordList;
        // Entries are converted to UTF-8 so that tests can compare them with plain string
        // literals, in list order.
        for (int i = 0; i < list.count(); ++i)
            out.push_back(utf16ToUtf8(list.word(i)));
        return out;
    }
    // Where the joined file is expected when the last file lies in `folder`. This is a path only;
    // the braces are part of the name and the file need not exist.
    std::string joined() const { return folder.file("{caftmp}.txt"); }
    // DefaultFolder carries a trailing slash, while TempFolder's path and the folder recorded by
    // the open dialog do not.
    std::string folderPath() const { return folder.path() + "/"; }

    /// The open command with the dialog answering `files`.
    void open(const std::vector<std::string>& files) {
        // The scope has to outlive the click, since the dialog is answered during it. The lambda
        // reads `files` by reference, which is valid until open() returns.
        OpenDialog::TestScope dialog([&](const OpenDialogRecord&) { return OpenDialogAnswer{files}; });
        form->AfbrSpeedClick();
        settle();
    }
    void drop(const std::vector<std::string>& files) {
        // Skips the Qt drop event and its URL filtering, which dropUrls() covers; the return value
        // is not looked at here.
        form->HandleDroppedFiles(files);
        settle();
    }
    /// A drop as the file manager delivers it.
    bool dropUrls(const QList<QUrl>& urls) {
        QMimeData data;
        data.setUrls(urls);
        QDropEvent event(QPointF(100, 100), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, {});
        deliver(event);
        const bool accepted = event.isAccepted();
        if (accepted) {
            EXPECT_EQ(event.dropAction(), Qt::CopyAction) << "never a move: the file manager would remove the file";
        }
        // Accepting the drop does not load the files yet. The load happens while the event loop
        // runs, so the list may be read only after this.
        settle();
        return accepted;
    }

    /// Hands a drag event to the window as the drag manager would; sent from outside, the
    /// application drops it for want of a drag in progress.
    void deliver(QEvent& event) { static_cast<QObject*>(form.get())->event(&event); }

    // Several passes give work that is queued during one pass a chance to run in the next.
    static void settle() {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }

    static bool centred(const VraagRecord& record) {
        return record.layout.vertical != VraagPlacement::AtAnchor;
    }

    // Answers each box with Yes and records it, so no test waits for a user. Declared before the
    // window, it is destroyed after it and still covers boxes shown while the window closes.
    TVraagBoxDlg::TestScope boxes{[](const VraagRecord&) { return int(vrYes); }};
    TempFolder folder;
    std::string a, b, numbered, binary;
    std::unique_ptr<StandinHost> host;
    std::unique_ptr<TForm1> form;
};

TEST_F(FileCommandsWindow, OpenDialogSettingsAndTheRememberedFilter) {
    form->state().DefaultFolder = folderPath();
    // No files stands for a cancelled dialog, and 2 is the filter chosen before cancelling. The
    // second click must therefore start at filter 2, where the first started at 0.
    OpenDialog::TestScope dialog([](const OpenDialogRecord&) { return OpenDialogAnswer{{}, 2}; });
    form->AfbrSpeedClick();
    form->AfbrSpeedClick();

    const std::vector<OpenDialogRecord>& shown = OpenDialog::testRecords();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].title, "Choose file(s) to check");
    EXPECT_THAT(shown[0].filters, ElementsAre("All files (*)", ".txt files (*.txt)", "Indesign files (*.indd)"));
    EXPECT_EQ(shown[0].filterIndex, 0) << "the first filter the first time";
    EXPECT_EQ(shown[0].folder, folder.path());
    EXPECT_TRUE(shown[0].severalFiles);
    EXPECT_TRUE(shown[0].existingOnly);
    EXPECT_TRUE(shown[0].resizable);
    EXPECT_EQ(shown[1].filterIndex, 2) << "the last used filter, even after a cancel";

    // Cancelling changed nothing.
    EXPECT_THAT(words(), ElementsAre("be!fore"));
    EXPECT_TRUE(TVraagBoxDlg::testRecords().empty());
}

TEST_F(FileCommandsWindow, OpenCommandReadsByTheKindOfTheFirstFile) {
    struct Case {
        const char* name;
        std::vector<std::string> chosen;
        std::vector<std::string> words;
        bool joined;
    };
    // The first file decides. With numbered.txt in front, a.txt and b.txt are ignored, no joined
    // file appears and CurrentFile is numbered.txt; with a.txt in front, both lists are joined and
    // CurrentFile is the joined file.
    const Case cases[] = {
        {"one word list: read directly", {a}, {"ham-burger hamburger"}, false},
        {"a numbered list first: read alone", {numbered, a, b}, {"1 divi-sion"}, false},
        {"several word lists: joined and read as one", {a, b}, {"ham-burger hamburger", "kaas-schaaf kaasschaaf"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one window and one folder, so the previous case's joined file and
        // default folder must go, or they could satisfy this case's checks.
        std::filesystem::remove(joined());
        form->state().DefaultFolder = "/elsewhere/";
        open(c.chosen);
        EXPECT_EQ(words(), c.words);
        EXPECT_EQ(exists(joined()), c.joined);
        EXPECT_EQ(form->state().DefaultFolder, folderPath());
        EXPECT_EQ(form->state().CurrentFile, c.joined ? joined() : c.chosen.front());
        EXPECT_THAT(form->statusText().toStdString(), EndsWith("hyphenations"));
        EXPECT_TRUE(TVraagBoxDlg::testRecords().empty()) << TVraagBoxDlg::lastSummary();
    }
    // Still the file of the last case: the two lists byte for byte, in the order chosen.
    EXPECT_EQ(readFile(joined()), std::string(kListA) + kListB);
}

// The usable a.txt in second place is not loaded in either half, because the first file alone
// settles what happens. An unusable first file gives a box and still moves the default folder; a
// missing one ends the command silently.
TEST_F(FileCommandsWindow, OpenCommandWithAnUnusableOrVanishedFirstFile) {
    open({binary, a});
    EXPECT_EQ(TVraagBoxDlg::lastSummary(),
              "error: The file " + binary + " | cannot be opened | It is not a list file or an InDesign document.");
    EXPECT_TRUE(centred(TVraagBoxDlg::testRecords().back()));
    EXPECT_EQ(form->state().DefaultFolder, folderPath()) << "set before the file turned out unusable";
    EXPECT_THAT(words(), ElementsAre("be!fore"));

    // Drops the first half's box, so the empty record below speaks for the second open alone.
    TVraagBoxDlg::clearTestRecords();
    form->state().DefaultFolder = "/elsewhere/";
    open({folder.file("gone.txt"), a});
    EXPECT_TRUE(TVraagBoxDlg::testRecords().empty());
    EXPECT_EQ(form->state().DefaultFolder, "/elsewhere/") << "a vanished file changes nothing";
    EXPECT_THAT(words(), ElementsAre("be!fore"));
}

TEST_F(FileCommandsWindow, OpenedInDesignFileSendsEveryChosenFileToTheCheck) {
    open({kData + "loose1.indd", kData + "loose2.indd"});
    EXPECT_THAT(words(), UnorderedElementsAre("bro!ken", "sepa!rated"));
    // The words are compared in any order, but the checked files must keep the order in which they
    // were chosen.
    EXPECT_THAT(form->state().LastFileCheck, ElementsAre(kData + "loose1.indd", kData + "loose2.indd"));
    EXPECT_EQ(form->state().DefaultFolder, kData);
    EXPECT_FALSE(form->checkRunning());

    // The first file decides: a text file after it goes to the check too, and InDesign refuses it.
    open({kData + "loose1.indd", a});
    EXPECT_THAT(TVraagBoxDlg::lastSummary(), HasSubstr("Cannot open " + a));
}

// Differs from the open command in two ways: even a single list goes through the joined file, and
// a numbered list in front does not keep the others out.
TEST_F(FileCommandsWindow, DropCommandJoinsEveryListFile) {
    struct Case {
        const char* name;
        std::vector<std::string> dropped;
        std::vector<std::string> words;
    };
    const Case cases[] = {
        {"one word list: through the joined file", {a}, {"ham-burger hamburger"}},
        // These files are work files, so the joined file is merged as the open command would.
        {"a work file with a numbered word first: all three joined", {numbered, a, b},
         {"1 divi-sion", "ham-burger hamburger", "kaas-schaaf kaasschaaf"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(joined());
        form->state().DefaultFolder = "/elsewhere/";
        drop(c.dropped);
        EXPECT_THAT(words(), ::testing::UnorderedElementsAreArray(c.words));
        EXPECT_TRUE(exists(joined()));
        EXPECT_EQ(form->state().CurrentFile, joined());
        EXPECT_EQ(form->state().DefaultFolder, folderPath());
        EXPECT_TRUE(TVraagBoxDlg::testRecords().empty()) << TVraagBoxDlg::lastSummary();
    }
}

TEST_F(FileCommandsWindow, DroppedTodoFileAloneIsReadUnmerged) {
    // A plain list: a dropped work file is merged whatever its name.
    const std::string twice = "hyphen-ated 3\r\nhyphen-ated 3\r\n";
    // The name matches in any letter case. Its two equal lines stay two entries, while the same
    // text under another name becomes one.
    drop({folder.write("ToDo.TXT", twice)});
    EXPECT_THAT(words(), ElementsAre("hyphen-ated 3", "hyphen-ated 3"));
    EXPECT_EQ(form->statusText(), "Loading file(s)...") << "Opencijfer leaves a list without page numbers";

    drop({folder.write("other.txt", twice)});
    EXPECT_THAT(words(), ElementsAre("hyphen-ated 3")) << "any other name: merged";
}

TEST_F(FileCommandsWindow, JoinedFileLiesBesideTheLastDroppedFileAndLosesItsCtrlZ) {
    const TempFolder other;
    const std::string last = other.write("c.txt", std::string(kListB) + "\x1a");
    // The files lie in different folders, which shows that the last one decides where the joined
    // file goes.
    drop({a, last});
    const std::string target = other.file("{caftmp}.txt");
    EXPECT_EQ(readFile(target), std::string(kListA) + kListB) << "the joined file is shortened";
    EXPECT_EQ(readFile(last), std::string(kListB) + "\x1a") << "the dropped file is not";
    EXPECT_FALSE(exists(joined()));
    EXPECT_EQ(form->state().DefaultFolder, other.path() + "/") << "after the load: the joined file's folder";
}

TEST_F(FileCommandsWindow, DroppedInDesignAndTextFilesBothGoToTheCheck) {
    // Dropped in reverse name order, so that LastFileCheck shows the drop order and not a sorted
    // one.
    drop({kData + "loose2.indd", kData + "loose1.indd"});
    EXPECT_THAT(words(), UnorderedElementsAre("bro!ken", "sepa!rated"));
    EXPECT_THAT(form->state().LastFileCheck, ElementsAre(kData + "loose2.indd", kData + "loose1.indd"));

    drop({kData + "loose1.indd", a});
    EXPECT_THAT(TVraagBoxDlg::lastSummary(), HasSubstr("Cannot open " + a));
}

TEST_F(FileCommandsWindow, DropComesInDropOrderAndOnlyLocalFilesCount) {
    EXPECT_TRUE(dropUrls({QUrl::fromLocalFile(QString::fromStdString(b)), QUrl("https://example.org/x.txt"),
                          QUrl::fromLocalFile(QString::fromStdString(a))}));
    // The joined file keeps the drop order, b.txt before a.txt, with the web address left out. The
    // list below still starts with "ham-burger", so its order does not follow the file.
    EXPECT_EQ(readFile(joined()), std::string(kListB) + kListA);
    EXPECT_THAT(words(), ElementsAre("ham-burger hamburger", "kaas-schaaf kaasschaaf"));

    EXPECT_FALSE(dropUrls({QUrl("https://example.org/x.txt")})) << "nothing to take";
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QString::fromStdString(a))});
    // Offers both copy and move, so the copy action checked below is the window's own choice.
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, {});
    deliver(enter);
    EXPECT_TRUE(enter.isAccepted());
    EXPECT_EQ(enter.dropAction(), Qt::CopyAction);
}

// A check processes window messages; a drop arriving then must not clear the list under it.
TEST_F(FileCommandsWindow, NoDropIsTakenWhileACheckRuns) {
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QString::fromStdString(a))});
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, {});
    QDropEvent dropped(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, {});
    // Starts as true, so the false expected below can only come from the call made inside the
    // check.
    bool handled = true;
    ASSERT_TRUE(form->runCheck([&](commands::CheckEnvironment&) {
        deliver(enter);
        deliver(dropped);
        handled = form->HandleDroppedFiles({a});
    }));
    // Gives a drop that was wrongly queued during the check the chance to load before the list is
    // compared.
    settle();
    EXPECT_FALSE(enter.isAccepted());
    EXPECT_FALSE(dropped.isAccepted());
    EXPECT_FALSE(handled);
    EXPECT_THAT(words(), ElementsAre("be!fore"));
    EXPECT_FALSE(exists(joined()));
}

// Whatever is wrong with the first dropped file, the box says so and the list stays.
TEST_F(FileCommandsWindow, BadDropsAreReportedAndKeepTheList) {
    // The .txt name shows that the extension alone does not make a path a list file.
    const std::string directory = folder.file("folder.txt");
    std::filesystem::create_directory(directory);
    std::string unreadable = folder.write("locked.txt", kListA);
    std::filesystem::permissions(unreadable, std::filesystem::perms::none);
    if (::access(unreadable.c_str(), R_OK) == 0) {
        // Permissions do not bind root: a socket is a file no one can open for reading.
        unreadable = folder.file("socket.txt");
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // Copies at most one byte less than the array holds; the zeroed address then supplies the
        // closing NUL.
        unreadable.copy(address.sun_path, sizeof address.sun_path - 1);
        // Binding creates the socket's file in the folder, and that file stays after the
        // descriptor is closed.
        ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        ::close(fd);
    }
    const std::string vanishing = folder.write("vanishing.txt", kListA);
    const std::string empty = folder.write("empty.txt", "");
    // Tells which kind of unreadable file was made, since the two give different reasons in the
    // box.
    const bool lockedByPermission = unreadable.ends_with("locked.txt");

    // The reason follows on a line of its own.
    struct Case {
        const char* name;
        std::string path;
        const char* reason;
    };
    const Case cases[] = {
        {"a directory", directory, "It is a folder, not a file."},
        {"an unreadable file", unreadable,
         lockedByPermission ? "You have no permission to read it." : "It is not a regular file."},
        {"a binary file", binary, "It is not a list file or an InDesign document."},
        {"an empty file", empty, "The file is empty."},
        {"a file gone between the drop and the load", vanishing, "The file was not found."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TVraagBoxDlg::clearTestRecords();
        // A good list follows the bad file in each drop, so an unchanged list shows that a bad
        // first file stops the whole drop.
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(QString::fromStdString(c.path)),
                      QUrl::fromLocalFile(QString::fromStdString(a))});
        QDropEvent event(QPointF(100, 100), Qt::CopyAction, &data, Qt::LeftButton, {});
        deliver(event);
        // Has to happen between deliver() and settle(): the file must exist when the drop is
        // accepted and be gone when it is loaded.
        if (c.path == vanishing)
            std::filesystem::remove(vanishing);
        settle();
        // One box per drop: the second file adds none.
        ASSERT_EQ(TVraagBoxDlg::testRecords().size(), 1u);
        EXPECT_EQ(TVraagBoxDlg::lastSummary(),
                  "error: Bestand " + c.path + " | kan niet geopend worden | " + c.reason);
        EXPECT_TRUE(centred(TVraagBoxDlg::testRecords().back()));
        EXPECT_THAT(words(), ElementsAre("be!fore"));
        EXPECT_EQ(VS(*form)->model()->rowCount(), 1);
        EXPECT_EQ(form->state().DefaultFolder, "/elsewhere/");
        EXPECT_FALSE(exists(joined()));
    }
}

} // namespace
