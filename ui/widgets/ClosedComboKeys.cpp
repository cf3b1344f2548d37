// SPDX-License-Identifier: GPL-3.0-or-later
#include "ClosedComboKeys.h"

#include <QComboBox>
#include <QKeyEvent>

void ClosedComboKeys::install(QComboBox* control) {
    control->setFocusPolicy(Qt::StrongFocus); // not the wheel's
    control->installEventFilter(new ClosedComboKeys(control));
}

bool ClosedComboKeys::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Wheel) {
        event->ignore(); // offered to the parents
        return true;
    }
    if (event->type() != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    auto* combo = static_cast<QComboBox*>(watched);
    const auto* key = static_cast<QKeyEvent*>(event);
    const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
    switch (key->key()) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        // A combo box takes Ctrl+Tab as text to search; it belongs to the
        // page control around it, which turns the page.
        if (!(modifiers & Qt::ControlModifier))
            return false;
        event->ignore();
        return true;
    case Qt::Key_Up:
    case Qt::Key_Down:
        if (modifiers != Qt::NoModifier)
            return false; // Alt+Down opens the list already
        [[fallthrough]];
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End:
        combo->showPopup();
        return true;
    default:
        // Typing would pick the item that starts with the letter.
        if (modifiers == Qt::NoModifier || modifiers == Qt::ShiftModifier)
            return !key->text().isEmpty() && key->text().at(0).isPrint() &&
                   key->key() != Qt::Key_Space;
        return false;
    }
}
