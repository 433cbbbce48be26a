#pragma once

#include <QPixmap>

#include "dialogs/vraag_types.h"

/// The 43 × 66 picture of a box: a speech balloon over a blue "?" (imQuestion), "!" (imError)
/// or "i" (imInfo), on a transparent ground.
QPixmap vraagPicture(TuImage picture);
