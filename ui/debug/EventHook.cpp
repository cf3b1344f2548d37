// SPDX-License-Identifier: GPL-3.0-or-later
#include "EventHook.h"

#include "Errors.h"

#include <QKeyEvent>

// Parenting the hook to its owner means it is deleted along with that object.
EventHook::EventHook(QObject* owner, QEvent::Type type, Handler handler)
    : QObject(owner), m_type(type), m_handler(std::move(handler)) {}

void EventHook::install(QObject* target, QEvent::Type type, Handler handler, QObject* owner) {
    // With no owner given, the target owns its own filter, so the hook lives exactly as long as
    // the control it watches.
    target->installEventFilter(new EventHook(owner ? owner : target, type, std::move(handler)));
}

// Events of any other type go to QObject's default filter, which lets them through untouched.
bool EventHook::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != m_type)
        return QObject::eventFilter(watched, event);
    // A handler's error is reported; the control still gets its event.
    bool swallow = false;
    ErrorReport::guarded([&] { swallow = m_handler(event); });
    return swallow;
}

// Keys whose text is empty, such as arrows or function keys, give a null QChar. Of a
// multi-character text only the first character is kept, and Shift+A yields 'A' from text().
QChar typedChar(const QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return QChar(u'\r');
    case Qt::Key_Backspace:
        return QChar(u'\b');
    case Qt::Key_Delete: // edits the control's text, types nothing
        return QChar();
    default:
        return event->text().isEmpty() ? QChar() : event->text().front();
    }
}
