#pragma once

#include "RadioButton.h"

#include <QGroupBox>
#include <QRect>
#include <QString>

// Small helpers that make a page's control with its design name and place.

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
