// SPDX-License-Identifier: GPL-3.0-or-later
#include "ErrorOutput.h"

#include "ComPort.h"
#include "NameValue.h"

#include <QRegularExpression>
#include <cstdio>

void printErrorLine(const QString& text) {
    // Escaping happens before the local 8-bit conversion, so control characters in the text cannot
    // break the line.
    const QByteArray line = "orbexctl: " + NameValue::escaped(text).toLocal8Bit() + '\n';
    std::fputs(line.constData(), stderr);
    std::fflush(stderr);
}

QString openFailureLine(const QString& message) {
    QString text = message;
    if (text.startsWith(QLatin1String(TComPort::OpenFailurePrefix)))
        text.remove(0, qsizetype(qstrlen(TComPort::OpenFailurePrefix)));
    // The message's line breaks become ": ", or a blank after a full stop;
    // its words stay.
    const QStringList parts = text.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
    // Split always yields at least one part, even for an empty message. For example,
    // "busy\r\nretry" gives "busy: retry", and "Busy.\nRetry" gives "Busy. Retry".
    QString line = parts.first();
    for (qsizetype i = 1; i < parts.size(); ++i)
        line += (line.endsWith(QLatin1Char('.')) ? QStringLiteral(" ") : QStringLiteral(": ")) +
                parts[i];
    return line;
}
