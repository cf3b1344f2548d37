// SPDX-License-Identifier: GPL-3.0-or-later
#include "TabSheet.h"

#include <QShowEvent>

void TTabSheet::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Shows sent by the window system, such as restoring a minimized window, do not call OnShow.
    if (!event->spontaneous() && OnShow) {
        const TNotifyEvent handler = OnShow;
        handler(this);
    }
}
