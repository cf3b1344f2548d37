// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPixmap>

// Pictures of the device command controls, painted at run time.

// The stand-by panel's picture: a power symbol, 32 by 32, in a red that
// stands out from `background`.
QPixmap paintStandByPicture(const QColor& background);
// The freeze speed button's picture: a snow crystal, 16 by 16.
QPixmap paintFreezePicture();
