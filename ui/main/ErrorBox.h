// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// The application's standard error box: the error's text under the
// application title, whole, and on a second line the device's reply being
// handled when the error arose (ErrorReport::Context), if any. It is shown from the event loop
// after the failing handler has returned and does not block: reception, timers and the program go
// on while it is open. Errors raised meanwhile are collected in the open box (their count and the
// last text), so there is one box at a time.
void showErrorBox(const QString& message);
