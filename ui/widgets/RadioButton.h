// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ControlEvents.h"

#include <QRadioButton>

// A radio button whose click event is raised whenever it becomes checked,
// by the user or by code; checking an already checked button raises nothing.
// Checking it unchecks the other radio buttons of the same parent.
class TLMDRadioButton : public QRadioButton {
    Q_OBJECT
public:
    explicit TLMDRadioButton(const QString& caption, QWidget* parent = nullptr);

    TNotifyEvent OnClick;
};
