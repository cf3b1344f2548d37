// SPDX-License-Identifier: GPL-3.0-or-later
#include "Errors.h"

#include <QtGlobal>

#include <limits>
#include <utility>

namespace ErrorReport {
namespace {
// A function-local static, so the handler exists on first use whatever the order of static
// initialisation; it stays empty until setHandler.
Handler& installed() {
    static Handler handler;
    return handler;
}

// The innermost live Context; each one keeps the scope it replaced in m_outer, so the scopes form
// a stack.
const Context*& innermost() {
    static const Context* context = nullptr;
    return context;
}
} // namespace

Context::Context(QString what) : m_what(std::move(what)), m_outer(innermost()) {
    innermost() = this;
}

// Restoring the outer scope relies on scopes ending in the reverse order of their creation, as
// automatic objects do.
Context::~Context() {
    innermost() = m_outer;
}

QString Context::current() {
    return innermost() ? innermost()->m_what : QString();
}

void setHandler(Handler handler) {
    installed() = std::move(handler);
}

// The program's own exceptions give their QString message; any other's what() is decoded from the
// local 8-bit encoding.
void report(const std::exception& error) {
    const auto* own = dynamic_cast<const Exception*>(&error);
    const QString text = own ? own->message() : QString::fromLocal8Bit(error.what());
    if (installed())
        installed()(text);
    else
        qWarning("%s", qPrintable(text));
}
} // namespace ErrorReport

// 2147483648 throws ERangeError, while -2147483648 passes.
int checkedInt(qint64 value) {
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        throw ERangeError(QStringLiteral("Range check error"));
    return static_cast<int>(value);
}

quint32 checkedCardinal(qint64 value) {
    if (value < 0 || value > qint64(std::numeric_limits<quint32>::max()))
        throw ERangeError(QStringLiteral("Range check error"));
    return static_cast<quint32>(value);
}
