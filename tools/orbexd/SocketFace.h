// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class ClientHub;
class QLocalServer;
class QTcpServer;

// Where clients come in: the Unix socket (roles from the peer's
// credentials) and the loopback TCP face (always monitor, bound to
// 127.0.0.1 only).
class SocketFace : public QObject {
    Q_OBJECT
public:
    SocketFace(ClientHub& hub, QObject* parent = nullptr);
    ~SocketFace() override;

    void setWriters(const QStringList& writers) { m_writers = writers; }
    // Listens on the socket path; a user's socket folder is made mode 0700.
    // A socket another service still answers on is left alone. False with
    // the reason in `error`.
    bool listenLocal(const QString& path, bool system, QString& error);
    // Port 0 closes the TCP face. False with the reason in `error`.
    bool listenTcp(int port, QString& error);
    int tcpPort() const;
    // Stops listening and removes the socket.
    void close();

private:
    void acceptLocal();
    void acceptTcp();

    ClientHub& m_hub;
    QStringList m_writers;
    QLocalServer* m_local;
    QTcpServer* m_tcp;
};
