// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ControlEvents.h"

#include <QWidget>

// A page of a tab control that tells when it is shown.
class TTabSheet : public QWidget {
    Q_OBJECT
public:
    explicit TTabSheet(QWidget* parent = nullptr) : QWidget(parent) {}

    TNotifyEvent OnShow;

protected:
    void showEvent(QShowEvent* event) override;
};
