// SPDX-License-Identifier: GPL-3.0-or-later
#include "TcpLine.h"

#include "NetworkName.h"

#include <QByteArray>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Formats errno, so it has to be called right after the failing call.
QString systemError() {
    return QString::fromLocal8Bit(std::strerror(errno));
}

// Closes only a valid descriptor and always leaves -1 behind, so repeated calls to unplug() or
// dropHost() close nothing twice.
void closeFd(int& fd) {
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

} // namespace

TcpLine::~TcpLine() {
    unplug();
}

bool TcpLine::listen(const QString& hostPort, QString& error) {
    // The host is checked as a port name checks it; the port may be 0 here.
    const qsizetype colon = hostPort.lastIndexOf(QLatin1Char(':'));
    bool ok = false;
    const uint port = colon > 0 ? hostPort.mid(colon + 1).toUInt(&ok) : 0;
    const auto endpoint =
        net::parseEndpoint(("tcp://" + hostPort.left(colon) + QStringLiteral(":1")).toStdString());
    if (!ok || port > 65535 || !endpoint) {
        error = QStringLiteral("cannot listen on %1: write HOST:PORT, HOST a name, an IPv4 "
                               "address or an IPv6 address in brackets, PORT 0 to 65535")
                    .arg(hostPort);
        return false;
    }
    // Taken from the parsed endpoint, so the brackets are already gone.
    m_host = QString::fromStdString(endpoint->host);
    m_port = quint16(port);
    return bindAndListen(error);
}

bool TcpLine::bindAndListen(QString& error) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE;
    addrinfo* found = nullptr;
    // On the first bind m_port may be 0; afterwards it holds the bound port, so plugIn() listens
    // on the same one again.
    const QByteArray port = QByteArray::number(m_port);
    if (const int status =
            ::getaddrinfo(m_host.toUtf8().constData(), port.constData(), &hints, &found);
        status != 0) {
        error = QStringLiteral("cannot listen on %1: %2").arg(name(), gai_strerror(status));
        return false;
    }
    QString problem;
    // The resolved addresses are tried in order until one socket binds and listens; SO_REUSEADDR
    // lets a later plugIn() bind the port again while old connections linger.
    for (addrinfo* a = found; a && m_listener < 0; a = a->ai_next) {
        m_listener = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
        const int on = 1;
        ::setsockopt(m_listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        if (m_listener < 0 || ::bind(m_listener, a->ai_addr, a->ai_addrlen) != 0 ||
            ::listen(m_listener, 4) != 0) {
            // Only the last failure is kept for the message.
            problem = systemError();
            closeFd(m_listener);
        }
    }
    ::freeaddrinfo(found);
    if (m_listener < 0) {
        error = QStringLiteral("cannot listen on %1: %2").arg(name(), problem);
        return false;
    }
    sockaddr_storage bound{};
    socklen_t length = sizeof bound;
    ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&bound), &length);
    // Read back from the socket, so port 0 becomes the port the system picked, which name() then
    // shows.
    m_port = ntohs(bound.ss_family == AF_INET6 ? reinterpret_cast<sockaddr_in6*>(&bound)->sin6_port
                                               : reinterpret_cast<sockaddr_in*>(&bound)->sin_port);
    return true;
}

bool TcpLine::acceptHost() {
    // Made non-blocking so that Session's reads and writes return EAGAIN instead of stalling the
    // loop.
    const int client = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (client < 0)
        return false;
    if (m_client >= 0) {
        // One user at a time, as a device server allows.
        const QByteArray text = refusal();
        // The refusal is best effort and its result is ignored; MSG_NOSIGNAL stops a client that
        // is already gone from raising SIGPIPE.
        [[maybe_unused]] const ssize_t n =
            ::send(client, text.constData(), size_t(text.size()), MSG_NOSIGNAL);
        ::close(client);
        return false;
    }
    const int on = 1; // each paced character goes out as it is due
    ::setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    m_client = client;
    return true;
}

bool TcpLine::dropHost() {
    // Always true: a client that left can be dropped and another accepted, unlike a
    // pseudo-terminal's hang-up.
    closeFd(m_client);
    return true;
}

void TcpLine::unplug() {
    closeFd(m_client);
    closeFd(m_listener);
}

bool TcpLine::plugIn(QString& error) {
    return bindAndListen(error);
}

QString TcpLine::name() const {
    const bool v6 = m_host.contains(QLatin1Char(':'));
    return QStringLiteral("tcp://") + (v6 ? QLatin1Char('[') + m_host + QLatin1Char(']') : m_host) +
           QLatin1Char(':') + QString::number(m_port);
}
