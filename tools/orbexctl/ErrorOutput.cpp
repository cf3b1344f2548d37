// SPDX-License-Identifier: GPL-3.0-or-later
#include "ErrorOutput.h"

#include "ComPort.h"
#include "NameValue.h"

#include <cstdio>

void printErrorLine(const QString& text) {
    const QByteArray line = "orbexctl: " + NameValue::escaped(text).toLocal8Bit() + '\n';
    std::fputs(line.constData(), stderr);
    std::fflush(stderr);
}

QString openFailureLine(const QString& message) {
    QString text = message;
    if (text.startsWith(QLatin1String(TComPort::OpenFailurePrefix)))
        text.remove(0, qsizetype(qstrlen(TComPort::OpenFailurePrefix)));
    // The message's line breaks become ": ", its words stay.
    text.replace(QStringLiteral("\r\n"), QStringLiteral(": "));
    text.replace(QLatin1Char('\r'), QStringLiteral(": "));
    text.replace(QLatin1Char('\n'), QStringLiteral(": "));
    return text;
}
