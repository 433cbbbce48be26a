/*
 * Chooses the language of the interface, installs its translators and translates texts that the
 * commands deliver already filled in. Such a text is matched against patterns made from the known
 * forms; its values are cut out and put into the translated form. The installed language and its
 * translators live in one static object, and an empty language there means that command texts pass
 * through unchanged. Installing removes the earlier translation first.
 */
#include "ui/translations/language.h"

#include <memory>
#include <stdexcept>
#include <vector>

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QTranslator>

namespace {

// The forms of the commands' texts; "%1", "%2" stand for their values.
const char* const kCommandTexts[] = {
    QT_TRANSLATE_NOOP("CommandTexts", "%1 words in list; %2 hyphenations"),
    QT_TRANSLATE_NOOP("CommandTexts", "%1 words in list"),
    QT_TRANSLATE_NOOP("CommandTexts", "%1 words in lijst"),
    QT_TRANSLATE_NOOP("CommandTexts", "%1 words in list; %2 shown"),
    QT_TRANSLATE_NOOP("CommandTexts", "%1 words in lijst; %2 shown"),
    QT_TRANSLATE_NOOP("CommandTexts", "%1 woorden"),
    QT_TRANSLATE_NOOP("CommandTexts", "No hyphenated words"),
    QT_TRANSLATE_NOOP("CommandTexts", "List is empty"),
    QT_TRANSLATE_NOOP("CommandTexts", "Hyphenations from document %1 story %2"),
    QT_TRANSLATE_NOOP("CommandTexts", "Hyphenations from story %1"),
    QT_TRANSLATE_NOOP("CommandTexts", "Getting page numbers (document %1, story %2)"),
    QT_TRANSLATE_NOOP("CommandTexts", "Getting page numbers for story %1"),
    QT_TRANSLATE_NOOP("CommandTexts", "Stopped: %1 words so far"),
    QT_TRANSLATE_NOOP("CommandTexts", "Abort"),
    QT_TRANSLATE_NOOP("CommandTexts", "Exit without saving"),
    QT_TRANSLATE_NOOP("CommandTexts", "Onverwachte fout (interne foutcode 7)"),
    QT_TRANSLATE_NOOP("CommandTexts", "Loading file(s)..."),
    QT_TRANSLATE_NOOP("CommandTexts", "Can't open %1!"),
    QT_TRANSLATE_NOOP("CommandTexts", "Not a regular file"),
    QT_TRANSLATE_NOOP("CommandTexts", "Error reading %1!"),
    QT_TRANSLATE_NOOP("CommandTexts", "Cannot load %1!"),
    QT_TRANSLATE_NOOP("CommandTexts", "The file %1"),
    QT_TRANSLATE_NOOP("CommandTexts", "cannot be opened"),
    QT_TRANSLATE_NOOP("CommandTexts", "Bestand %1"),
    QT_TRANSLATE_NOOP("CommandTexts", "kan niet geopend worden"),
    QT_TRANSLATE_NOOP("CommandTexts", "Saved; the file that failed to load is kept as %1"),
    QT_TRANSLATE_NOOP("CommandTexts", "InDesign is not running: no automation server for %1"),
    QT_TRANSLATE_NOOP("CommandTexts", "Cannot create the data folder %1"),
    QT_TRANSLATE_NOOP("CommandTexts", "Cannot move the discarded list aside: %1"),
    QT_TRANSLATE_NOOP("CommandTexts", "Cannot write %1: %2"),
};

// Captures are used by position: group 1 is "%1" and group 2 is "%2". A form must therefore name
// "%1" before "%2" and use "%2" only together with "%1".
struct CommandForm {
    const char* source;
    QRegularExpression pattern;
    int values;
};

const std::vector<CommandForm>& commandForms() {
    // Compiled once, on first use, and kept in the order of the table, which is also the order of
    // matching.
    static const std::vector<CommandForm> forms = [] {
        std::vector<CommandForm> result;
        for (const char* source : kCommandTexts) {
            // Escaping puts a backslash before the percent sign too, so the marks are looked up
            // below as "\%1" and "\%2".
            QString pattern = QRegularExpression::escape(QString::fromUtf8(source));
            int values = 0;
            for (const char* mark : {"\\%1", "\\%2"}) {
                if (pattern.contains(QLatin1String(mark))) {
                    pattern.replace(QLatin1String(mark), QStringLiteral("(.*)"));
                    ++values;
                }
            }
            // The anchors demand that the whole text fits. Without them "%1 words in list" would
            // also match "12 words in list; 3 shown" and lose its second half.
            result.push_back({source,
                              QRegularExpression(QStringLiteral("\\A") + pattern + QStringLiteral("\\z"),
                                                 QRegularExpression::DotMatchesEverythingOption),
                              values});
        }
        return result;
    }();
    return forms;
}

// Owns the translators, since Qt keeps only plain pointers to those installed.
struct Installed {
    QString language;
    std::vector<std::unique_ptr<QTranslator>> translators;
};

Installed& installed() {
    static Installed state;
    return state;
}

} // namespace

std::optional<QString> SupportedLanguage(const QString& name) {
    // "nl_NL" and "NL" both give "nl". "english" starts with "en" but has a letter in third place,
    // so it is refused.
    const QString code = name.left(2).toLower();
    if ((code == u"en" || code == u"nl") && (name.size() == 2 || !name.at(2).isLetter()))
        return code;
    return std::nullopt;
}

QString ChooseLanguage(const QString& option, const QString& environment, const QLocale& system) {
    // The option goes before the environment. The first one that is not empty decides: an
    // unsupported name throws instead of falling through to the next. Only the system's language
    // falls back to "en" quietly.
    for (const QString& asked : {option, environment}) {
        if (asked.isEmpty())
            continue;
        if (const auto language = SupportedLanguage(asked))
            return *language;
        throw std::invalid_argument("no translation for the language \"" + asked.toStdString() +
                                    "\" (there are: en, nl)");
    }
    return SupportedLanguage(system.name()).value_or(QStringLiteral("en"));
}

bool InstallTranslation(const QString& language) {
    // Comes before the load, so a language that fails to load leaves the program with no
    // translation rather than the previous one.
    RemoveTranslation();
    auto own = std::make_unique<QTranslator>();
    if (!own->load(QStringLiteral(":/i18n/cesurix_") + language + QStringLiteral(".qm")))
        return false;
    Installed& state = installed();
    QCoreApplication::installTranslator(own.get());
    state.translators.push_back(std::move(own));
    // Qt's own texts (file dialog, context menus of fields), where the system has them.
    auto qt = std::make_unique<QTranslator>();
    // Optional: without this file the call still succeeds and only Qt's own texts stay
    // untranslated.
    if (qt->load(QStringLiteral("qtbase_") + language, QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QCoreApplication::installTranslator(qt.get());
        state.translators.push_back(std::move(qt));
    }
    state.language = language;
    return true;
}

QString InstalledLanguage() {
    return installed().language;
}

void RemoveTranslation() {
    Installed& state = installed();
    // Each translator is taken out of the application before `clear` destroys it.
    for (const auto& translator : state.translators)
        QCoreApplication::removeTranslator(translator.get());
    state.translators.clear();
    state.language.clear();
}

QString CommandText(const std::string& text) {
    const QString shown = QString::fromStdString(text);
    if (installed().language.isEmpty())
        return shown;
    // The first form that fits wins. "12 words in list; 3 shown" passes over the forms before it,
    // matches "%1 words in list; %2 shown" and yields the values 12 and 3.
    for (const CommandForm& form : commandForms()) {
        const QRegularExpressionMatch match = form.pattern.match(shown);
        if (!match.hasMatch())
            continue;
        const QString translated = QCoreApplication::translate("CommandTexts", form.source);
        switch (form.values) {
        case 0:
            return translated;
        case 1:
            return translated.arg(match.captured(1));
        default:
            // Both values go in with one call. Two chained calls would replace a "%2" that happens
            // to stand inside the first value, such as a file name.
            return translated.arg(match.captured(1), match.captured(2));
        }
    }
    // A text that fits no form is shown as it came.
    return shown;
}
