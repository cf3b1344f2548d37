// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPixmap>

// The About window's pictures, painted at run time so no image files ship.

// The 64 by 64 picture of a model (0: type 64, 1: type 65).
QPixmap paintModelPicture(int modelIndex);
// The 217 by 283 picture on the left of the About window.
QPixmap paintAboutPicture();
