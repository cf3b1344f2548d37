// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "RadioButton.h"

#include <QGroupBox>
#include <QRect>
#include <QString>

// Small helpers that make a page's control with its fixed name and place.

template <class Control> Control* place(Control* control, const char* name, const QRect& geometry) {
    control->setObjectName(QLatin1String(name));
    control->setGeometry(geometry);
    return control;
}

inline QGroupBox* addGroupBox(QWidget* parent, const char* name, const QString& caption,
                              const QRect& geometry) {
    return place(new QGroupBox(caption, parent), name, geometry);
}

inline TLMDRadioButton* addRadioButton(QWidget* parent, const char* name, const QString& caption,
                                       const QRect& geometry) {
    return place(new TLMDRadioButton(caption, parent), name, geometry);
}

class QTabWidget;

// Pages whose controls are placed by hand: each page is given the room its
// controls take as its least size, so the tab control (and the window around
// it) never cuts them off whatever its tab bar's height; a tab control placed
// by hand itself grows to that room.
void keepPagesInView(QTabWidget* pages);

// Widens the controls of one row, left to right, to what their texts need
// (and makes them as high as their type needs).
// Each keeps its place unless the one before it now reaches it; then it
// follows at `gap`. A group box around them grows, if need be, to keep `gap`
// at the end and to hold them.
void fitRow(const QList<QWidget*>& row, int gap = 8);
