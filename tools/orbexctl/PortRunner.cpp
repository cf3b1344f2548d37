#include "PortRunner.h"

#include "DeviceSession.h"
#include "ExitStatus.h"
#include "SignalCloser.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <algorithm>
#include <memory>
#include <vector>

int runOnPorts(const QStringList& ports, const Invocation& invocation, const PortWork& work) {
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
    std::unique_ptr<SignalCloser> closer;
    if (work.untilSignal)
        closer = std::make_unique<SignalCloser>([&] {
            for (DeviceSession* session : sessions)
                session->finish(ExitStatus::Done);
        });
    for (DeviceSession* session : sessions) {
        session->open();
        if (session->finished())
            continue;
        if (work.withoutDevice)
            work.run(*session);
        else
            session->whenReported([&work, session] { work.run(*session); });
    }
    if (running > 0)
        loop.exec();
    return status;
}
