// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ControlEvents.h"

#include <QRadioButton>

// A radio button whose click event is raised by the user's click (mouse,
// Space or an arrow key), also on the button that is already checked, so the
// handler decides whether the click changes anything. Checking it from code
// raises nothing: what a device reports only changes what is shown.
// Checking it unchecks the other radio buttons of the same parent.
class TLMDRadioButton : public QRadioButton {
    Q_OBJECT
public:
    explicit TLMDRadioButton(const QString& caption, QWidget* parent = nullptr);

    TNotifyEvent OnClick;
};
