#pragma once

#include <optional>
#include <string>

#include <QString>

class QLocale;

// The language of the interface. The source texts are the program's own (mostly English, a few
// Dutch); the English and the Dutch translation each make one language of them.

/// "en" or "nl" for a language name such as "nl", "nl_BE.UTF-8" or "en-GB"; nothing for any
/// other language.
std::optional<QString> SupportedLanguage(const QString& name);

/// The language to show: the `--lang` option, else the environment variable CESURIX_LANG,
/// else the system's locale; English for a system language without a translation.
/// Throws std::invalid_argument for an option or variable naming a language without one.
QString ChooseLanguage(const QString& option, const QString& environment, const QLocale& system);

/// Installs the translation of `language` ("en" or "nl") on the application, with Qt's own
/// texts of that language when the system has them. False when the translation is missing.
bool InstallTranslation(const QString& language);

/// The language installed last; empty while the source texts are shown.
QString InstalledLanguage();

/// Removes the installed translations: the source texts are shown again.
void RemoveTranslation();

/// A text of the commands below the window (a status, a message line, an error) in the
/// installed language: the commands build their texts from fixed parts and values (counts,
/// paths); a text that matches one of the known forms is given in the installed language with
/// its values, any other text is shown as it is.
QString CommandText(const std::string& text);
