// SPDX-License-Identifier: GPL-3.0-or-later
// send: a raw command as typed in the console, and the replies it brings.
#include "CommandReader.h"
#include "Commands.h"
#include "DeviceSession.h"
#include "ExitStatus.h"
#include "ForceGuard.h"
#include "Orbex_d.h"

#include <QTimer>
#include <memory>

PortWork prepareSend(const Invocation& invocation) {
    if (invocation.arguments.size() != 1 || invocation.arguments.first().isEmpty())
        throw UsageError(QStringLiteral("send needs one non-empty TEXT"));
    const QString text = invocation.arguments.first();
    // The console sends single-byte characters; others have no byte to send.
    if (std::any_of(text.begin(), text.end(), [](QChar c) { return c.unicode() > 0xFF; }))
        throw UsageError(QStringLiteral("TEXT may hold only Latin-1 characters"));
    const QByteArray bytes = text.toLatin1();
    // Read as the device reads it: a whole-unit command or debug value set
    // anywhere in the text needs --force, as it does for set.
    if (!invocation.force)
        for (const CommandReader::Command& command : CommandReader::commandsIn(bytes))
            if (command.index != CommandReader::Refresh && command.value)
                requireForce(command.index);
    return {[bytes](DeviceSession& session) {
        // Sent once the device's first full report is over, so that only
        // what answers the text follows.
        // The driver asks for the type itself after two quiet seconds; that
        // answer is no reply to the text.
        auto ownTypeQuery = std::make_shared<bool>(false);
        TOrbex& driver = session.driver();
        driver.OnSentString = [&driver, ownTypeQuery](QObject*, int) {
            *ownTypeQuery =
                driver.sentString() == CommandTable::commandCode(CommandTable::DeviceTypeIndex);
        };
        session.onReplyLine([&session, ownTypeQuery](const QByteArray& line) {
            if (*ownTypeQuery &&
                CommandTable::findReplyKey(line) == CommandTable::DeviceTypeIndex) {
                *ownTypeQuery = false;
                return;
            }
            session.print(QString::fromLatin1(line));
        });
        session.driver().SendRaw(bytes);
        session.onInterrupt([&session] {
            session.printError(QStringLiteral("interrupted"));
            session.finish(ExitStatus::Interrupted);
        });
        QTimer::singleShot(session.timeoutMs(), &session,
                           [&session] { session.finish(ExitStatus::Done); });
    }};
}
