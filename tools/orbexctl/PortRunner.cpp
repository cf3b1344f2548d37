// SPDX-License-Identifier: GPL-3.0-or-later
#include "PortRunner.h"

#include "ComPort.h"
#include "DeviceSession.h"
#include "ExitStatus.h"
#include "SignalCloser.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QHash>
#include <algorithm>
#include <vector>

namespace {

// The device a port name stands for: its path with links followed.
QString deviceOf(const QString& port) {
    const QString path = TComPort::resolvePortName(port);
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(path) : canonical;
}

// A device named twice would be held by the first name's session, and the
// second would blame the tool itself for holding it.
void refuseDevicesNamedTwice(const QStringList& ports) {
    QHash<QString, QString> firstName; // device -> the port name that named it first
    for (const QString& port : ports) {
        const QString device = deviceOf(port);
        if (const auto first = firstName.constFind(device); first != firstName.cend())
            throw UsageError(QStringLiteral("--port %1: %2 is named twice (first as %3)")
                                 .arg(port, device, *first));
        firstName.insert(device, port);
    }
}

} // namespace

int runOnPorts(const QStringList& ports, const Invocation& invocation, const PortWork& work) {
    refuseDevicesNamedTwice(ports);
    QEventLoop loop;
    std::vector<DeviceSession*> sessions;
    int status = ExitStatus::Done;
    int running = int(ports.size());
    QObject owner;
    for (const QString& port : ports) {
        auto* session = new DeviceSession(port, invocation.timeoutMs, ports.size() > 1, &owner);
        QObject::connect(session, &DeviceSession::done, &loop, [&](int portStatus) {
            status = std::max(status, portStatus);
            if (--running == 0)
                loop.quit();
        });
        sessions.push_back(session);
    }
    // Work until a signal ends well on one; other work is interrupted, and
    // says what it leaves undone.
    const SignalCloser closer([&] {
        for (DeviceSession* session : sessions) {
            if (work.untilSignal)
                session->finish(ExitStatus::Done);
            else
                session->interrupt();
        }
    });
    for (DeviceSession* session : sessions) {
        session->open();
        if (session->finished())
            continue;
        if (!work.untilSignal)
            session->finishOnHangUp();
        if (work.withoutDevice)
            work.run(*session);
        else
            session->whenReported([&work, session] { work.run(*session); });
    }
    if (running > 0)
        loop.exec();
    return status;
}
