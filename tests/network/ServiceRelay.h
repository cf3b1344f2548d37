// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <mutex>
#include <thread>

// A stand-in for the orbexd service on a thread of its own, for clients in
// other processes: it takes clients one after another on a Unix socket,
// answers each hello with `answer` and, after an "OK", relays the bytes
// between the client and the emulator's TCP line (none when `devsimPort` is
// 0: the unit is away and nothing answers). A monitor's write (anything but
// "?" and "#") is answered "!RO" and goes nowhere, as the service does; a
// writer's write too, when `onWrite` says what to answer instead.
class ServiceRelay {
public:
    ServiceRelay(const QString& socketPath, int devsimPort, QByteArray answer,
                 QByteArray onWrite = {});
    ~ServiceRelay();
    ServiceRelay(const ServiceRelay&) = delete;
    ServiceRelay& operator=(const ServiceRelay&) = delete;

    // The hello lines received so far.
    QStringList hellos() const;

private:
    void run();
    void serve(int client);
    void relay(int client, bool monitor);

    int m_listener = -1;
    int m_stop[2] = {-1, -1}; // a pipe: the destructor writes, the thread wakes
    int m_devsimPort;
    QByteArray m_answer;
    QByteArray m_onWrite;
    mutable std::mutex m_mutex;
    QStringList m_hellos;
    std::thread m_thread;
};
