// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "DeviceLine.h"

// The device served on a TCP port, as a raw serial device server line: one
// client at a time; another one is told "Port already in use" and closed.
class TcpLine : public DeviceLine {
public:
    TcpLine() = default;
    ~TcpLine() override;
    TcpLine(const TcpLine&) = delete;
    TcpLine& operator=(const TcpLine&) = delete;

    // Listens on "HOST:PORT" (an IPv6 address in brackets; port 0 picks a
    // free one); false with `error` set on failure.
    bool listen(const QString& hostPort, QString& error);

    int fd() const override { return m_client; }
    int listenFd() const override { return m_listener; }
    bool acceptHost() override;
    bool dropHost() override;
    // Stops listening and drops the client; plugIn() listens on the same port again.
    void unplug() override;
    bool plugIn(QString& error) override;
    // "tcp://HOST:PORT" with the port listened on.
    QString name() const override;

    static QByteArray refusal() { return QByteArrayLiteral("Port already in use\r\n"); }

private:
    bool bindAndListen(QString& error);

    QString m_host; // without brackets
    quint16 m_port = 0;
    int m_listener = -1;
    int m_client = -1;
};
