// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Wait.h"

#include <QApplication>
#include <QList>
#include <QSet>
#include <QTest>
#include <QWidget>
#include <utility>

// The controls that Tab (Shift+Tab with the Shift modifier) visits from
// `from` on, as real key presses on the focused control, `from` first; and
// whether the walk came back to `from` (or reached `end`, a control that
// keeps Tab for itself) without visiting any control twice.
inline std::pair<QList<QWidget*>, bool> walkTab(QWidget* from,
                                                Qt::KeyboardModifiers modifiers = Qt::NoModifier,
                                                const QWidget* end = nullptr) {
    QList<QWidget*> visited{from};
    from->setFocus(Qt::OtherFocusReason);
    if (!waitFor([&] { return from->hasFocus(); }))
        return {visited, false};
    for (int i = 0; i < 300; ++i) {
        QWidget* focus = QApplication::focusWidget();
        if (!focus)
            break;
        QTest::keyClick(focus, Qt::Key_Tab, modifiers);
        QWidget* now = QApplication::focusWidget();
        if (now == from)
            return {visited, true};
        if (!now || visited.contains(now))
            break;
        visited << now;
        if (now == end)
            return {visited, true};
    }
    return {visited, false};
}

// Every control of `window` a user can reach now: shown, enabled, with a Tab stop.
inline QSet<QWidget*> tabStops(const QWidget& window) {
    QSet<QWidget*> stops;
    for (QWidget* w : window.findChildren<QWidget*>())
        if ((w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && !w->focusProxy() &&
            !w->isWindow() && w->isVisible() && w->isEnabled())
            stops.insert(w);
    return stops;
}
