/*
 * Checks the translations on three levels: the .ts files against the texts extracted from the
 * sources, the choice of a language, and the texts that a window, its question boxes and the
 * headless check really show. The coverage test runs lupdate into a scratch folder and reads its
 * output and both .ts files with the same parser, so their keys compare directly. The window tests
 * install a translation before they create the form and remove it once the form is gone.
 */
#include "ui/translations/language.h"

#include <gtest/gtest.h>

#include <map>
#include <stdexcept>

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QProcess>
#include <QTemporaryDir>
#include <QToolButton>
#include <QXmlStreamReader>

#include "dialogs/vraag_box.h"
#include "tests/ui/form_controls.h"
#include "ui/main_window.h"

namespace {

// QStringLiteral takes a string literal only, so the macro has to expand to a quoted path.
const QString kSource = QStringLiteral(CESURIX_SOURCE_DIR);

/// The messages of a .ts file, "context|source" to their translations (one per numerus form),
/// and whether each is finished.
struct TsFile {
    // A message without any translated text still has an entry, with an empty list, so an
    // untranslated text can be told from a missing one.
    std::map<QString, QStringList> translations;
    // False as soon as the translation element has a type attribute, whatever its value.
    std::map<QString, bool> finished;
};

// Makes one forward pass in which the name and source elements set up the key for the translation
// that follows. This relies on the order within a .ts file: a context's name comes before its
// messages, and a source before its translation. A file that cannot be opened or parsed throws
// std::runtime_error.
TsFile readTs(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + path.toStdString());
    TsFile ts;
    QXmlStreamReader xml(&file);
    QString context, source, key;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        if (xml.name() == u"name") {
            context = xml.readElementText();
        } else if (xml.name() == u"source") {
            source = xml.readElementText();
            key = context + u'|' + source;
            // The lookup alone inserts the empty list.
            ts.translations[key];
        } else if (xml.name() == u"translation") {
            // The attributes have to be read first, because readElementText() moves the reader on
            // to the end of the element.
            const QString type = xml.attributes().value(QStringLiteral("type")).toString();
            ts.finished[key] = type.isEmpty();
            const QString text = xml.readElementText(QXmlStreamReader::IncludeChildElements);
            // Text of nothing but white space counts as no translation; the list stays empty, and
            // the coverage test fails on that.
            if (!text.trimmed().isEmpty())
                ts.translations[key] << text;
        } else if (xml.name() == u"numerusform") {
            ts.translations[key] << xml.readElementText();
        }
    }
    // atEnd() is also true after a parse error, so the loop ends alike for a good and a broken
    // file and only this check tells them apart.
    if (xml.hasError())
        throw std::runtime_error(path.toStdString() + ": " + xml.errorString().toStdString());
    return ts;
}

// Every text of the window and the question box goes through the translation system: the
// texts a translator extracts from ui/ and dialogs/ today are all in both translations, and
// the Dutch one translates each of them.
TEST(Translations, CoverEverySourceTextOfTheWindowAndTheBox) {
    QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());
    const QString extracted = scratch.filePath("extracted.ts");
    QProcess lupdate;
    lupdate.setWorkingDirectory(kSource);
    // The relative folders "ui" and "dialogs" are looked up from the working directory set above.
    lupdate.start(QStringLiteral(CESURIX_LUPDATE),
                  {"-silent", "-locations", "none", "ui", "dialogs", "-ts", extracted});
    // False after a minute, and also when the program could not be started, so the exit code is
    // read only after a real run.
    ASSERT_TRUE(lupdate.waitForFinished(60000));
    ASSERT_EQ(lupdate.exitCode(), 0) << lupdate.readAllStandardError().toStdString();

    const TsFile sources = readTs(extracted);
    // Guards against an extraction that found next to nothing, with which the loop below would
    // have little or nothing to compare.
    ASSERT_GT(sources.translations.size(), 60u);
    for (const char* language : {"nl", "en"}) {
        SCOPED_TRACE(language);
        const TsFile ts = readTs(kSource + "/ui/translations/cesurix_" + language + ".ts");
        for (const auto& [key, unused] : sources.translations) {
            SCOPED_TRACE(key.toStdString());
            // This must be an ASSERT: for a missing key the at() calls below would throw
            // std::out_of_range.
            ASSERT_TRUE(ts.translations.count(key)) << "run lupdate (ui/translations/CMakeLists.txt)";
            EXPECT_TRUE(ts.finished.at(key));
            EXPECT_FALSE(ts.translations.at(key).isEmpty());
            for (const QString& form : ts.translations.at(key))
                EXPECT_FALSE(form.isEmpty());
        }
        // All the extracted keys were found above, so equal sizes mean that the .ts file has no
        // other keys.
        EXPECT_EQ(ts.translations.size(), sources.translations.size()) << "no text that is gone from the code";
    }
}

// The option goes before the environment and the environment before the system locale; an empty
// string passes the choice on. So "en", "nl", "nl_NL" gives en, while "", "nl_NL.UTF-8", "en_US"
// gives nl, region and encoding being ignored. A system language without a translation, such as
// de_DE, ends at en.
TEST(Translations, LanguageFromOptionEnvironmentOrSystem) {
    struct Case {
        const char* option;
        const char* environment;
        const char* system;
        const char* chosen;
    } cases[] = {
        {"", "", "nl_NL", "nl"},
        {"", "", "nl_BE", "nl"},
        {"", "", "en_GB", "en"},
        {"", "", "de_DE", "en"},
        {"", "", "C", "en"},
        {"", "nl", "en_US", "nl"},
        {"", "nl_NL.UTF-8", "en_US", "nl"},
        {"en", "nl", "nl_NL", "en"},
        {"NL", "", "en_US", "nl"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.option) + "/" + c.environment + "/" + c.system);
        EXPECT_EQ(ChooseLanguage(c.option, c.environment, QLocale(c.system)), c.chosen);
    }
    // An unknown option is an error, not a reason to fall back on the locale, which would give nl
    // here. "nld" shows that a longer name is not cut to its first two letters.
    for (const char* unknown : {"de", "nld", "x"}) {
        SCOPED_TRACE(unknown);
        try {
            ChooseLanguage(unknown, "", QLocale("nl_NL"));
            ADD_FAILURE() << "no error";
        } catch (const std::invalid_argument& error) {
            EXPECT_EQ(std::string(error.what()),
                      "no translation for the language \"" + std::string(unknown) + "\" (there are: en, nl)");
        }
    }
}

class TranslatedWindow : public ::testing::Test {
protected:
    // Undoes startIn() in reverse order, so no form is alive when its translation goes. Resetting
    // a form that was never made does nothing.
    void TearDown() override {
        form.reset();
        RemoveTranslation();
    }
    // The translation has to be in place before the constructor runs, or texts looked up there
    // would be the untranslated ones.
    void startIn(const char* language) {
        ASSERT_TRUE(InstallTranslation(language));
        form = std::make_unique<TForm1>();
        form->show();
    }

    // Answers vrYes whatever the record, since nobody is there to press a button.
    TVraagBoxDlg::TestScope boxes{[](const VraagRecord&) { return int(vrYes); }};
    std::unique_ptr<TForm1> form;
};

TEST_F(TranslatedWindow, DutchThroughout) {
    startIn("nl");
    EXPECT_EQ(InstalledLanguage(), "nl");
    EXPECT_EQ(button(*form, "OptiesBtn")->toolTip(), "Opties");
    EXPECT_EQ(action(*form, "IDActief")->text(), "&Actief document controleren");
    // Texts of the commands, with their values.
    const std::pair<const char*, const char*> statuses[] = {
        {"3 words in list; 4 hyphenations", "3 woorden in lijst; 4 afbrekingen"},
        {"41 words in list", "41 woorden in lijst"},
        {"42 words in lijst", "42 woorden in lijst"},
        {"41 words in list; 7 shown", "41 woorden in lijst; 7 getoond"},
        {"42 words in lijst; 8 shown", "42 woorden in lijst; 8 getoond"},
        {"No hyphenated words", "Geen afgebroken woorden"},
        {"a text of no known form", "a text of no known form"},
    };
    // The numbers are carried over into the translated text, and the half-Dutch "words in lijst"
    // is recognised like the English form. A text that fits no known form is shown as it came.
    for (const auto& [source, shown] : statuses) {
        form->ShowStatus(source);
        EXPECT_EQ(form->statusText(), shown);
    }
    // Both lines are already Dutch in the code, so they come out as they went in, joined by " | ".
    form->messages().AddLine("Bestand /tmp/x.txt");
    form->messages().AddLine("kan niet geopend worden");
    form->messages().ShowError();
    EXPECT_EQ(TVraagBoxDlg::lastSummary(), "error: Bestand /tmp/x.txt | kan niet geopend worden");
    form->VB.AddLine("Doorgaan?");
    form->VB.Ask();
    EXPECT_EQ(TVraagBoxDlg::testRecords().back().captions, (std::vector<std::string>{"&Ja", "&Nee", "Ja/&Alle"}));
}

// English needs a translation too, because the texts in the code mix both languages: "17 woorden"
// has to become "17 words", and the path in a message has to survive the change.
TEST_F(TranslatedWindow, EnglishWithoutDutch) {
    startIn("en");
    form->messages().AddLine("Bestand /tmp/x.txt");
    form->messages().AddLine("kan niet geopend worden");
    form->messages().ShowError();
    EXPECT_EQ(TVraagBoxDlg::lastSummary(), "error: The file /tmp/x.txt | cannot be opened");
    form->ShowStatus("17 woorden");
    EXPECT_EQ(form->statusText(), "17 words");
    form->ShowStatus("42 words in lijst");
    EXPECT_EQ(form->statusText(), "42 words in list");
    action(*form, "MNOver")->trigger();
    // rfind() from position 0 can match only at the start, so this tests the prefix and leaves the
    // version itself open.
    EXPECT_EQ(TVraagBoxDlg::testRecords().back().lines.at(2).rfind("Version: ", 0), 0u);
    EXPECT_EQ(TVraagBoxDlg::testRecords().back().captions, std::vector<std::string>{"&OK"});
}

#ifdef CESURIX_CHECK_BIN
// The headless check prints the texts as built, for scripts, unless --lang asks otherwise.
TEST(Translations, HeadlessCheckTranslatesOnlyWithLang) {
    QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());
    const QString binary = scratch.filePath("picture.png");
    QFile file(binary);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The length is given because the data holds zero bytes, at which a plain C string would end.
    file.write(QByteArray("\x89PNG\r\n\x1a\n\0\0", 10));
    // Closing writes out the buffered bytes before another process reads the file.
    file.close();
    struct Case {
        QStringList options;
        QString error;
    } cases[] = {
        {{}, "error: Bestand " + binary + " | kan niet geopend worden"},
        {{"--lang", "nl"}, "error: Bestand " + binary + " | kan niet geopend worden"},
        {{"--lang", "en"}, "error: The file " + binary + " | cannot be opened"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options.join(' ').toStdString());
        QProcess check;
        check.start(QStringLiteral(CESURIX_CHECK_BIN), c.options + QStringList{"drop", binary});
        ASSERT_TRUE(check.waitForFinished(60000));
        EXPECT_EQ(check.exitCode(), 1);
        // The added line end makes sure that nothing follows the message on its line.
        EXPECT_TRUE(QString::fromUtf8(check.readAllStandardError()).contains(c.error + "\n"));
    }
    QProcess check;
    check.start(QStringLiteral(CESURIX_CHECK_BIN), {"--lang", "de", "drop", binary});
    ASSERT_TRUE(check.waitForFinished(60000));
    // A wrong option exits with 2, which sets it apart from the 1 of a file that cannot be opened.
    EXPECT_EQ(check.exitCode(), 2);
    EXPECT_TRUE(QString::fromUtf8(check.readAllStandardError())
                    .startsWith("cesurix-check: no translation for the language \"de\" (there are: en, nl)"));
}
#endif

} // namespace
