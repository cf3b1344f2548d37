// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Loopback.h"
#include "Wait.h"

#include <QByteArray>
#include <QString>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

// A Unix stream socket listening at `path`.
inline int listenOnUnixSocket(const QString& path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray bytes = path.toLocal8Bit();
    std::memcpy(address.sun_path, bytes.constData(), std::size_t(bytes.size()));
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::listen(fd, 4);
    return fd;
}

// A stand-in for the orbexd service, driven by the test step by step on the
// test's own thread: it listens on a Unix socket (or on 127.0.0.1), takes one
// client at a time and says what the test tells it to.
class ScriptedService {
public:
    // On a Unix socket at `path`.
    explicit ScriptedService(const QString& path) : m_fd(listenOnUnixSocket(path)) {}
    // On 127.0.0.1, a free port.
    ScriptedService() { m_fd = bindLoopback(m_port, 4); }
    ~ScriptedService() {
        closeClient();
        ::close(m_fd);
    }
    ScriptedService(const ScriptedService&) = delete;
    ScriptedService& operator=(const ScriptedService&) = delete;

    int port() const { return m_port; }
    // Accepts the waiting client, running the event loop meanwhile.
    bool accept(int timeoutMs = 10000) {
        closeClient();
        return waitFor(
            [&] {
                pollfd p{m_fd, POLLIN, 0};
                if (::poll(&p, 1, 0) != 1)
                    return false;
                m_client = ::accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC);
                return m_client >= 0;
            },
            timeoutMs);
    }
    // The client's bytes up to and with the first line end: its hello.
    QByteArray hello() {
        return receiveUntil([](const QByteArray& got) { return got.contains('\n'); });
    }
    // At least `count` bytes of the client's, or what came within the wait.
    QByteArray receive(qsizetype count) {
        return receiveUntil([count](const QByteArray& got) { return got.size() >= count; });
    }
    void send(const QByteArray& bytes) const {
        ::send(m_client, bytes.constData(), std::size_t(bytes.size()), MSG_NOSIGNAL);
    }
    void closeClient() {
        if (m_client >= 0)
            ::close(m_client);
        m_client = -1;
    }

private:
    template <class Enough> QByteArray receiveUntil(Enough enough) {
        QByteArray got;
        waitFor([&] {
            pollfd p{m_client, POLLIN, 0};
            char buffer[256];
            if (::poll(&p, 1, 0) == 1) {
                const ssize_t n = ::recv(m_client, buffer, sizeof buffer, 0);
                if (n > 0)
                    got.append(buffer, n);
            }
            return enough(got);
        });
        return got;
    }

    int m_fd = -1;
    int m_client = -1;
    int m_port = 0;
};
