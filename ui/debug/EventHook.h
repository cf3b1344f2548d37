// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QEvent>
#include <QObject>
#include <functional>

class QKeyEvent;

// Lets a form handle one kind of event of one of its controls in a named
// method, before the control itself sees it. The hook is owned by the
// control, or by the given owner when the target outlives the form.
class EventHook : public QObject {
public:
    // The handler returns true to swallow the event.
    using Handler = std::function<bool(QEvent*)>;
    static void install(QObject* target, QEvent::Type type, Handler handler,
                        QObject* owner = nullptr);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    EventHook(QObject* owner, QEvent::Type type, Handler handler);
    QEvent::Type m_type;
    Handler m_handler;
};

// The character a key press types, as a key-press handler sees it: CR for
// Enter, BS for Backspace, nothing (a null QChar) for keys that type nothing.
QChar typedChar(const QKeyEvent* event);
