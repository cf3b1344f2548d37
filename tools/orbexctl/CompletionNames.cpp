// SPDX-License-Identifier: GPL-3.0-or-later
// Writes orbexctl's bash completion from its template, with the parameter
// names of the parameter table in place of @ORBEX_PROPERTY_NAMES@,
// @ORBEX_REPLY_KEYS@ and @ORBEX_WRITABLE_NAMES@. Runs at build time.
//   orbexctl-completion-names TEMPLATE OUTPUT
#include "CommandTable.h"

#include <QFile>
#include <QStringList>
#include <cstdio>

int main(int argc, char* argv[]) {
    if (argc != 3) {
        std::fputs("usage: orbexctl-completion-names TEMPLATE OUTPUT\n", stderr);
        return 2;
    }
    QStringList properties;
    QStringList keys;
    QStringList writable;
    for (int i = 0; i < CommandTable::ParameterCount; ++i) {
        properties << CommandTable::propertyName(i);
        keys << QString::fromLatin1(CommandTable::replyKey(i));
        if (CommandTable::isWritable(i))
            writable << CommandTable::propertyName(i);
    }
    QFile in(QString::fromLocal8Bit(argv[1]));
    QFile out(QString::fromLocal8Bit(argv[2]));
    if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly)) {
        std::fprintf(stderr, "orbexctl-completion-names: %s\n",
                     qPrintable(in.isOpen() ? out.errorString() : in.errorString()));
        return 1;
    }
    QByteArray text = in.readAll();
    text.replace("@ORBEX_PROPERTY_NAMES@", properties.join(QLatin1Char(' ')).toLatin1());
    text.replace("@ORBEX_REPLY_KEYS@", keys.join(QLatin1Char(' ')).toLatin1());
    text.replace("@ORBEX_WRITABLE_NAMES@", writable.join(QLatin1Char(' ')).toLatin1());
    return out.write(text) == text.size() ? 0 : 1;
}
