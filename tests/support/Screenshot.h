// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QWidget>

// scripts/screenshot.sh names a folder in ORBEX_SHOT_DIR to keep pictures of
// windows as the tests see them (a desktop font or palette the program
// itself cannot be given on a bare X server); otherwise none are taken.
inline QString screenshotFolder() {
    return qEnvironmentVariable("ORBEX_SHOT_DIR");
}

inline bool saveScreenshot(QWidget& window, const QString& name) {
    return window.grab().save(screenshotFolder() + QLatin1Char('/') + name + QLatin1String(".png"));
}
