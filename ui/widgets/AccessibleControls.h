// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "BarValueDialog.h"

class QLabel;
class QString;
class QWidget;
class TScrollBar;

// What a screen reader finds for the custom controls: a bar says the value
// its label shows ("-0.4us", "179°"), not its position; the compact
// selector is a combo box with its items; a drop-down list is named by its
// caption, with the chosen item as its value.
namespace AccessibleControls {

// Makes these controls' interfaces known to Qt's accessibility; once is enough.
void install();

// The bar's value, as read out, is the label's text, and its numbers are those
// the label shows (`text` gives the label's text for a position); the bar's
// name is `name`.
void describeBar(TScrollBar* bar, const QString& name, QLabel* valueLabel, BarText text);

// A notice (an information bar) is read as an alert; before it is named.
void markAlert(QWidget* notice);

// Gives the control a name that holds while its shown text changes (a
// blinking status); a change of name (not the first name) is announced once,
// by an alert shown in the control's window and named with the new name.
void announceName(QWidget* control, const QString& name);

} // namespace AccessibleControls
