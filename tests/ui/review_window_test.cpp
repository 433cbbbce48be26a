#include "ui/review_menu.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QFont>
#include <QIcon>
#include <QSettings>
#include <QCoreApplication>
#include <QDir>

#include "dialogs/vraag_box.h"
#include "host/standin_host.h"
#include "tests/ui/form_controls.h"
#include "ui/main_window.h"
#include "ui/word_list_model.h"

namespace {

// The remembered choice goes to a folder of the test run, never to the user's settings.
QString settingsFolder() {
    return QDir::tempPath() + "/cesurix-ui-settings-" + QString::number(QCoreApplication::applicationPid());
}
const bool kTestSettings = [] {
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsFolder());
    return true;
}();

// Story 1: ham!burger ends line 1 and a!bout line 3 (short); story 2: ham!burger again.
const char* const kSession = R"({"format": "cesurix-session/1", "version": "CS4",
    "windowTitles": ["Adobe InDesign CS4"], "documents": [
    {"path": "/tmp/cesurix-ui-review/alpha.indd", "pages": ["1"], "stories": [
        {"lines": ["A ham", "burger stand.", "It was a", "bout time.\r"]},
        {"lines": ["More ham", "burger here.\r"]}]}]})";

class ReviewWindow : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(kTestSettings);
        QSettings("Cesurix", "Cesurix").remove("review/on");
        host = StandinHost::loadText(kSession);
    }
    void TearDown() override {
        form.reset();
        QDir(settingsFolder()).removeRecursively();
    }
    void start() {
        form = std::make_unique<TForm1>(host.get());
        form->show();
        form->FormActivate();
    }
    QVariant rowData(int row, int role) const {
        QAbstractItemModel* model = VS(*form)->model();
        return model->data(model->index(row, 0), role);
    }

    TVraagBoxDlg::TestScope boxes{[](const VraagRecord&) { return int(vrYes); }};
    std::unique_ptr<StandinHost> host;
    std::unique_ptr<TForm1> form;
};

TEST_F(ReviewWindow, ReviewBreaksIsOffAtFirstAndRemembered) {
    start();
    QAction* review = action(*form, "ReviewBreaks");
    EXPECT_EQ(review->text(), "Re&view breaks");
    EXPECT_TRUE(review->isCheckable());
    EXPECT_FALSE(review->isChecked());
    EXPECT_FALSE(form->state().Review.on);
    EXPECT_FALSE(action(*form, "ShowAccepted")->isEnabled());

    review->trigger();
    EXPECT_TRUE(form->state().Review.on);
    form.reset();
    start();
    EXPECT_TRUE(action(*form, "ReviewBreaks")->isChecked());
    EXPECT_TRUE(form->state().Review.on);
}

TEST_F(ReviewWindow, FlaggedWordsAreMarkedWithTheirFlags) {
    start();
    action(*form, "IDActief")->trigger();
    ASSERT_EQ(VS(*form)->model()->rowCount(), 2);
    // Off: rows are text only.
    EXPECT_FALSE(rowData(0, Qt::DecorationRole).isValid());
    EXPECT_EQ(form->statusText(), "2 words in list; 3 hyphenations");

    action(*form, "ReviewBreaks")->trigger();
    action(*form, "IDActief")->trigger();
    EXPECT_TRUE(form->statusText().startsWith("2 words in list; 3 hyphenations; 1 flagged"))
        << form->statusText().toStdString();
    // Row 0 is a!bout, short; row 1 ham!burger, without flags.
    EXPECT_TRUE(rowData(0, Qt::DecorationRole).value<QIcon>().availableSizes().size() > 0);
    EXPECT_TRUE(rowData(0, Qt::ToolTipRole).toString().startsWith("Flags: "));
    EXPECT_TRUE(rowData(0, Qt::ToolTipRole).toString().contains("short"));
    EXPECT_TRUE(rowData(0, Qt::FontRole).value<QFont>().bold());
    EXPECT_FALSE(rowData(1, Qt::DecorationRole).isValid());
    EXPECT_FALSE(rowData(1, Qt::ToolTipRole).isValid());
}

} // namespace
