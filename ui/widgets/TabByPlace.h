// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QWidget;

// Tab and Shift+Tab in a window whose controls are placed by hand: they go
// through its controls in the order the eye follows and come back round to
// where they started. Of two controls side by side (their spans across do
// not meet) the left one comes first, otherwise the upper one; the controls
// inside a box, panel or page come before the next one; a tab control gives
// its tab bar, then its shown page. Hidden and disabled controls, those
// without a Tab stop and those under a cover panel are passed over.
//
// A window calls step() from its focusNextPrevChild(), which Qt reaches only
// once the focused control has left Tab to the window: a control that takes
// Tab itself keeps it.
namespace TabByPlace {

// While `cover` is shown, Tab passes over the controls it lies on (wholly
// or in part): they can be neither seen nor clicked. Its own controls stay.
void markCover(QWidget* cover);

// Moves the focus to the next (or previous) control of `window` from the
// focused one; false when no control takes it.
bool step(QWidget* window, bool forward);

} // namespace TabByPlace
