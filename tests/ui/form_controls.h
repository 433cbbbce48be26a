#pragma once

// The main window's most used controls, found by their object names.

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>

#include "tests/support/controls.h"
#include "ui/main_window.h"
#include "ui/occurrence_list.h"
#include "ui/word_list_model.h"

inline WordListView* VS(const TForm1& form) {
    return testsupport::control<WordListView>(form, "VS");
}
inline OccurrenceListBox* CB(const TForm1& form) {
    return testsupport::control<OccurrenceListBox>(form, "CB");
}
inline QLineEdit* Edit(const TForm1& form) {
    return testsupport::control<QLineEdit>(form, "Edit");
}
inline QToolButton* button(const TForm1& form, const char* name) {
    return testsupport::control<QToolButton>(form, name);
}
/// An entry of the options menu or of the list's menu.
inline QAction* action(const TForm1& form, const char* name) {
    return testsupport::control<QAction>(form, name);
}
inline QMenu* menu(const TForm1& form, const char* name) {
    return testsupport::control<QMenu>(form, name);
}
