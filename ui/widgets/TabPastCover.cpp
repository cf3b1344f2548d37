// SPDX-License-Identifier: GPL-3.0-or-later
#include "TabPastCover.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

// Takes over Tab and Shift+Tab in the window of a shown cover panel, so the focus skips the
// controls the cover lies on. install() makes an application-wide key filter owned by the cover,
// so it is deleted with it. For each key press aimed at the focused control of that window, the
// filter walks Qt's focus chain to the next control that takes Tab and eats the key.
void TabPastCover::install(QWidget* cover) {
    new TabPastCover(cover);
}

TabPastCover::TabPastCover(QWidget* cover) : QObject(cover), m_cover(cover) {
    // Tab is handled by the focused control before any window sees it.
    qApp->installEventFilter(this);
}

// Rectangles are compared in window coordinates; the cover's own controls are never covered.
bool TabPastCover::covered(const QWidget* control) const {
    if (m_cover->isAncestorOf(control))
        return false;
    QWidget* window = m_cover->window();
    const QRect place(control->mapTo(window, QPoint(0, 0)), control->size());
    return place.intersects(QRect(m_cover->mapTo(window, QPoint(0, 0)), m_cover->size()));
}

bool TabPastCover::takesTab(const QWidget* control) const {
    return control->window() == m_cover->window() &&
           (control->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && !control->focusProxy() &&
           control->isVisible() && control->isEnabled() && !covered(control);
}

// The walk stops when it comes back round to `from`, leaving the focus where it was if no control
// qualifies.
void TabPastCover::step(QWidget* from, bool forward) {
    QWidget* w = from;
    do {
        w = forward ? w->nextInFocusChain() : w->previousInFocusChain();
        if (takesTab(w)) {
            w->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return;
        }
    } while (w != from);
}

bool TabPastCover::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress || !m_cover || !m_cover->isVisible())
        return QObject::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
    const bool forward = key->key() == Qt::Key_Tab && modifiers == Qt::NoModifier;
    const bool backward = key->key() == Qt::Key_Backtab ||
                          (key->key() == Qt::Key_Tab && modifiers == Qt::ShiftModifier);
    auto* focus = qobject_cast<QWidget*>(watched);
    // Only the focused widget's own delivery counts, not a copy passed on to its parents.
    if ((!forward && !backward) || !focus || focus != QApplication::focusWidget() ||
        focus->window() != m_cover->window())
        return QObject::eventFilter(watched, event);
    step(focus, forward);
    return true;
}
