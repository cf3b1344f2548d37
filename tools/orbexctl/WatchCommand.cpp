// SPDX-License-Identifier: GPL-3.0-or-later
// watch: every reply line with its time, until SIGINT or SIGTERM.
#include "Commands.h"
#include "DeviceSession.h"
#include "ExitStatus.h"
#include "LineView.h"

#include <QDateTime>

// Each reply line is printed as it arrives, prefixed with the current UTC time in ISO 8601 with
// milliseconds. When raw is set, the text first goes through LineView::withValueViews.
PortWork prepareWatch(const Invocation& invocation) {
    if (!invocation.arguments.isEmpty())
        throw UsageError(QStringLiteral("watch takes no arguments"));
    const bool raw = invocation.raw;
    PortWork work{[raw](DeviceSession& session) {
        session.onReplyLine([&session, raw](const QByteArray& line) {
            const QString text = QString::fromLatin1(line);
            session.print(QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs) +
                          QLatin1Char(' ') + (raw ? LineView::withValueViews(text) : text));
        });
    }};
    // This work never calls finish itself; these two flags are what the runner gets instead.
    work.withoutDevice = true;
    work.untilSignal = true;
    return work;
}
