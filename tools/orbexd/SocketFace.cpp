// SPDX-License-Identifier: GPL-3.0-or-later
#include "SocketFace.h"

#include "ClientHub.h"
#include "PeerRole.h"

#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace {

// A socket that answers belongs to a running service.
bool answers(const QString& path) {
    // Waits at most 500 ms. A file left by a service that has ended does not answer, so
    // listenLocal() may replace it.
    QLocalSocket probe;
    probe.connectToServer(path);
    return probe.waitForConnected(500);
}

} // namespace

SocketFace::SocketFace(ClientHub& hub, QObject* parent)
    : QObject(parent), m_hub(hub), m_local(new QLocalServer(this)), m_tcp(new QTcpServer(this)) {
    connect(m_local, &QLocalServer::newConnection, this, &SocketFace::acceptLocal);
    connect(m_tcp, &QTcpServer::newConnection, this, &SocketFace::acceptTcp);
}

SocketFace::~SocketFace() {
    close();
}

bool SocketFace::listenLocal(const QString& path, bool system, QString& error) {
    const QString folder = QFileInfo(path).path();
    // mkpath succeeds when the folder already exists.
    if (!QDir().mkpath(folder)) {
        error = tr("%1: cannot make the folder").arg(folder);
        return false;
    }
    // Only the user may reach a user's service; the system service's folder
    // belongs to its group, and its socket is open to that group's members.
    if (!system && qEnvironmentVariableIsEmpty("ORBEXD_SOCKET") &&
        ::chmod(QFile::encodeName(folder).constData(), 0700) != 0) {
        error = tr("%1: %2").arg(folder, QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    if (QFileInfo::exists(path)) {
        if (answers(path)) {
            error = tr("%1: another service answers on this socket").arg(path);
            return false;
        }
        // Removes the stale socket file so that listen() can bind the path.
        QLocalServer::removeServer(path);
    }
    // The system socket is open to all, and access is narrowed by its folder's group. A user's
    // socket is restricted to its owner.
    m_local->setSocketOptions(system ? QLocalServer::WorldAccessOption
                                     : QLocalServer::UserAccessOption);
    if (!m_local->listen(path)) {
        error = tr("%1: %2").arg(path, m_local->errorString());
        return false;
    }
    return true;
}

bool SocketFace::listenTcp(int port, QString& error) {
    // An unchanged port keeps the running listener, so a reload does not rebind.
    if (m_tcp->isListening() && m_tcp->serverPort() == port)
        return true;
    // The old listener closes before the new bind, so a failed bind leaves no TCP face.
    m_tcp->close();
    if (port == 0)
        return true;
    if (!m_tcp->listen(QHostAddress::LocalHost, quint16(port))) {
        error = tr("127.0.0.1:%1: %2").arg(port).arg(m_tcp->errorString());
        return false;
    }
    return true;
}

int SocketFace::tcpPort() const {
    return m_tcp->isListening() ? m_tcp->serverPort() : 0;
}

void SocketFace::close() {
    if (m_local->isListening()) {
        // The path is taken before close(), and the file is removed after it.
        const QString path = m_local->fullServerName();
        m_local->close();
        QFile::remove(path);
    }
    m_tcp->close();
}

void SocketFace::acceptLocal() {
    // Each signal drains every pending connection.
    while (QLocalSocket* socket = m_local->nextPendingConnection()) {
        const std::optional<Peer> peer = Peer::ofSocket(int(socket->socketDescriptor()));
        // A peer whose credentials cannot be read is never added as a client.
        if (!peer) {
            delete socket;
            continue;
        }
        // The write right is fixed at connection time. New writers from a reload apply only to
        // later connections.
        m_hub.addClient(socket, peer->clientName(), peer->mayWrite(m_writers));
    }
}

void SocketFace::acceptTcp() {
    while (QTcpSocket* socket = m_tcp->nextPendingConnection()) {
        const QString client = QStringLiteral("tcp:%1:%2")
                                   .arg(socket->peerAddress().toString())
                                   .arg(socket->peerPort());
        // TCP clients can never write.
        m_hub.addClient(socket, client, false);
    }
}
