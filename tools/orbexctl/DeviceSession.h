// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Profile.h"

#include <QObject>
#include <QString>
#include <functional>
#include <vector>

class QTimer;
class TOrbex;

// One device on one port: the driver, its port, and the wait for the device's
// full report. Output lines of a session carry the port's name in front when
// the tool works on several ports.
class DeviceSession : public QObject {
    Q_OBJECT
public:
    DeviceSession(const QString& port, int timeoutMs, bool prefixed, QObject* parent = nullptr);

    QString port() const { return m_port; }
    int timeoutMs() const { return m_timeoutMs; }
    TOrbex& driver() { return *m_driver; }
    Profile::Values values() const;

    // Opens the port; when it fails (at once, or a network line that does not
    // connect) prints the port's message, hint included, and finishes with
    // the port error status.
    void open();
    // From now on a line that hangs up (or a unit that the orbexd service
    // lost after it answered) ends the work at once with the device-gone
    // status, instead of at the time-out.
    void finishOnHangUp();
    // SIGINT or SIGTERM: runs the handler given to onInterrupt, or finishes
    // with the interrupted status, saying that no value was sent.
    void interrupt();
    void onInterrupt(std::function<void()> handler) { m_interruptHandler = std::move(handler); }
    // Says what the work leaves undone when a hang-up ends it.
    void onHangUp(std::function<void()> report) { m_hangUpReport = std::move(report); }

    // Runs `task` once the device has named a known type and reported every
    // parameter; finishes with the no-device status when that does not happen
    // within the time-out.
    void whenReported(std::function<void()> task);

    // Called for every reply line the driver accepts, and for every reported
    // parameter (after its value is stored). Several callers may listen.
    void onReplyLine(std::function<void(const QByteArray& line)> listener);
    void onReport(std::function<void(int index)> listener);

    // Standard output, one line, the port in front when prefixed.
    void print(const QString& line) const;
    // Standard error, one line: "orbexctl: [port: ]text".
    void printError(const QString& text) const;

    // Ends the work on this port; only the first call counts.
    void finish(int status);
    bool finished() const { return m_finished; }

signals:
    void done(int status);

private:
    void lineAccepted();
    void portStateChanged();
    // A unit shared by the orbexd service: says each new word of the service
    // on the unit's state once.
    void tellUnitState();
    void checkReported();

    QString m_port;
    int m_timeoutMs;
    bool m_prefixed;
    TOrbex* m_driver;
    QTimer* m_deadline;
    std::function<void()> m_task;
    std::vector<bool> m_reported;
    std::vector<std::function<void(const QByteArray&)>> m_lineListeners;
    std::vector<std::function<void(int)>> m_reportListeners;
    std::function<void()> m_interruptHandler;
    std::function<void()> m_hangUpReport;
    bool m_finished = false;
    bool m_wasOpen = false;
    bool m_deviceSeen = false; // a reply came from a device of known type
    QString m_unitProblem;     // the service's last word told
};
