// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <functional>
#include <stdexcept>

// The program's error classes. Every error carries the text that the
// standard error box shows.
class Exception : public std::runtime_error {
public:
    explicit Exception(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    QString message() const { return m_message; }

private:
    QString m_message;
};

// Serial port failures (open, terminator text).
class EComError : public Exception {
    using Exception::Exception;
};

// A value that does not fit the integer type it is stored in.
class ERangeError : public Exception {
    using Exception::Exception;
};

// Integer arithmetic that overflowed.
class EIntOverflow : public Exception {
    using Exception::Exception;
};

// A text that cannot be read as a number.
class EConvertError : public Exception {
    using Exception::Exception;
};

// Errors raised inside callbacks that run from the event loop (port events,
// driver events, timers) must not unwind through Qt. They are handed to this
// reporter instead; the application installs one that shows the standard
// error box. Without one installed the text goes to qWarning().
namespace ErrorReport {
using Handler = std::function<void(const QString& message)>;
void setHandler(Handler handler);
void report(const std::exception& error);

// What the program was handling while a scope runs (a device's reply), for
// the report of an error raised meanwhile to name; scopes nest.
class Context {
public:
    explicit Context(QString what);
    ~Context();
    Context(const Context&) = delete;
    Context& operator=(const Context&) = delete;

    // The innermost scope's text; empty outside any.
    static QString current();

private:
    QString m_what;
    const Context* m_outer;
};

// Runs f and reports whatever it throws.
template <class F> void guarded(F&& f) {
    try {
        f();
    } catch (const std::exception& e) {
        report(e);
    }
}
} // namespace ErrorReport

// A slot or event handler that runs a handler of `object` and reports whatever
// it throws, so an error in a click, a menu item or a timer tick never
// unwinds through Qt. The signal's or event's arguments are ignored.
template <class Object> auto guardedSlot(Object* object, void (Object::*handler)()) {
    return [object, handler](auto&&...) { ErrorReport::guarded([&] { (object->*handler)(); }); };
}

// Range-checked integer conversions, as the program's arithmetic is checked:
// a value that does not fit raises ERangeError ("Range check error").
int checkedInt(qint64 value);
quint32 checkedCardinal(qint64 value);
