#pragma once

#include <QVariant>

struct ProgramState;

/// What a row of the list view shows of the review besides its text: an icon, a colour and a
/// font for a flagged word (the icon's shape and the bold face tell it in grey scale too), a
/// tool tip naming its flags; an accepted word brought back gets its own icon and grey italics.
/// An empty QVariant for every other role, for rows without marks, and with the review off.
QVariant ReviewRowData(const ProgramState& state, int entry, int role);
