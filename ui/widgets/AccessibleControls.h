// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QLabel;
class QString;
class QWidget;
class TScrollBar;

// What a screen reader finds for the custom controls: a bar says the value
// its label shows ("-0.4us", "179°"), not its position; the compact
// selector is a combo box with its items.
namespace AccessibleControls {

// Makes these controls' interfaces known to Qt's accessibility; once is enough.
void install();

// The bar's value, as read out, is the label's text; the bar's name is `name`.
void describeBar(TScrollBar* bar, const QString& name, QLabel* valueLabel);

// Gives the control a name that holds while its shown text changes (a
// blinking status): a change of name is announced once.
void announceName(QWidget* control, const QString& name);

} // namespace AccessibleControls
