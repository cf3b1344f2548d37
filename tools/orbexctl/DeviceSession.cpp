// SPDX-License-Identifier: GPL-3.0-or-later
#include "DeviceSession.h"

#include "ErrorOutput.h"
#include "ExitStatus.h"
#include "NetworkLine.h"
#include "Orbex_d.h"
#include "PortKeeper.h"

#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <utility>

namespace {

void writeLine(std::FILE* stream, const QString& line) {
    std::fputs(line.toLocal8Bit().append('\n').constData(), stream);
    std::fflush(stream);
}

} // namespace

DeviceSession::DeviceSession(const QString& port, int timeoutMs, bool prefixed, QObject* parent)
    : QObject(parent), m_port(port), m_timeoutMs(timeoutMs), m_prefixed(prefixed),
      m_driver(new TOrbex(this)), m_deadline(new QTimer(this)),
      m_reported(CommandTable::ParameterCount, false) {
    m_deadline->setSingleShot(true);
    connect(m_deadline, &QTimer::timeout, this, [this] {
        printError(tr("no device answered within %1 ms").arg(m_timeoutMs));
        finish(ExitStatus::NoDevice);
    });
    m_driver->OnRecString = [this](QObject*, int) { lineAccepted(); };
    connect(m_driver, &TOrbex::portStateChanged, this, &DeviceSession::portStateChanged);
    // Nothing reached the unit: the work cannot be done through this line.
    connect(m_driver, &TOrbex::writeRefused, this, [this](const QString& message) {
        if (m_finished)
            return;
        printError(message);
        finish(ExitStatus::ReadOnly);
    });
    for (int i = 0; i < CommandTable::ParameterCount; ++i)
        m_driver->changeEvent(i) = [this, i](QObject*, int) {
            for (const auto& listener : m_reportListeners)
                listener(i);
        };
}

Profile::Values DeviceSession::values() const {
    return Profile::reportedValues(*m_driver);
}

void DeviceSession::open() {
    m_driver->setPortName(m_port);
}

void DeviceSession::portStateChanged() {
    // A port that never opened (or a network line that never connected, or
    // one whose server refused it as in use) is an error; one that goes away
    // later is waited for until the time-out.
    const PortKeeper& keeper = m_driver->portKeeper();
    tellUnitState();
    if (keeper.state() == PortKeeper::State::Open && !std::exchange(m_wasOpen, true) && m_task)
        m_deadline->start(m_timeoutMs); // the wait for the report starts on an open line
    if ((m_wasOpen && !keeper.inUseAtServer()) || m_finished ||
        keeper.state() != PortKeeper::State::Waiting || keeper.connecting())
        return;
    printError(openFailureLine(keeper.problem()));
    finish(ExitStatus::PortError);
}

void DeviceSession::tellUnitState() {
    const QString unit = m_driver->portKeeper().unitProblem();
    if (unit == std::exchange(m_unitProblem, unit) || unit.isEmpty() || m_finished)
        return;
    printError(unit);
}

void DeviceSession::finishOnHangUp() {
    connect(m_driver, &TOrbex::portStateChanged, this, [this] {
        if (m_finished)
            return;
        // The service lost the unit that had answered: as a line that hung up.
        if (const QString unit = m_driver->portKeeper().unitProblem();
            !unit.isEmpty() && m_deviceSeen) {
            if (m_hangUpReport)
                m_hangUpReport();
            finish(ExitStatus::DeviceGone);
            return;
        }
        // A failure to open is told once, by portStateChanged.
        if (m_driver->portKeeper().state() != PortKeeper::State::Waiting)
            return;
        // A network line says how it ended (the server closed it, stopped
        // answering, said why); a serial line can only have hung up.
        const PortKeeper& keeper = m_driver->portKeeper();
        if (NetworkLine::isNetworkName(keeper.path())) {
            const QString problem = keeper.problem(); // "cannot open NAME", reason, hint
            const QString reason = problem.mid(problem.indexOf(QLatin1Char('\r')) + 1);
            printError(tr("the device went away: %1").arg(openFailureLine(reason)));
        } else
            printError(tr("the device went away: the line hung up (adapter unplugged or "
                          "device switched off)"));
        if (m_hangUpReport)
            m_hangUpReport();
        finish(ExitStatus::DeviceGone);
    });
}

void DeviceSession::interrupt() {
    if (m_finished)
        return;
    if (m_interruptHandler) {
        m_interruptHandler();
        return;
    }
    printError(tr("interrupted before any value was sent"));
    finish(ExitStatus::Interrupted);
}

void DeviceSession::whenReported(std::function<void()> task) {
    m_task = std::move(task);
    // A network line has its own connect limit; the time-out counts from its connection.
    if (!m_driver->portKeeper().connecting())
        m_deadline->start(m_timeoutMs);
}

void DeviceSession::onReplyLine(std::function<void(const QByteArray&)> listener) {
    m_lineListeners.push_back(std::move(listener));
}

void DeviceSession::onReport(std::function<void(int)> listener) {
    m_reportListeners.push_back(std::move(listener));
}

void DeviceSession::lineAccepted() {
    const QByteArray line = m_driver->receivedString();
    m_deviceSeen = m_deviceSeen || m_driver->deviceType() != 0;
    for (const auto& listener : m_lineListeners)
        listener(line);
    // Lines count towards the full report once the device has named its
    // type: the driver then asks for everything. The value is stored after
    // this event, so the check runs once the driver is done with the line.
    if (!m_task || m_driver->deviceType() == 0)
        return;
    m_reported[static_cast<std::size_t>(CommandTable::findReplyKey(line))] = true;
    QTimer::singleShot(0, this, &DeviceSession::checkReported);
}

void DeviceSession::checkReported() {
    if (!m_task || m_finished || m_driver->deviceType() == 0 ||
        !std::all_of(m_reported.begin(), m_reported.end(), [](bool r) { return r; }))
        return;
    m_deadline->stop();
    const std::function<void()> task = std::move(m_task);
    m_task = nullptr;
    task();
}

void DeviceSession::print(const QString& line) const {
    writeLine(stdout, m_prefixed ? m_port + QStringLiteral(": ") + line : line);
}

void DeviceSession::printError(const QString& text) const {
    printErrorLine((m_prefixed ? m_port + QStringLiteral(": ") : QString()) + text);
}

void DeviceSession::finish(int status) {
    if (m_finished)
        return;
    m_finished = true;
    m_deadline->stop();
    m_task = nullptr;
    emit done(status);
}
