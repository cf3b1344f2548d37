// SPDX-License-Identifier: GPL-3.0-or-later
#include "ServiceRelay.h"

#include "ScriptedService.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

void sendAll(int fd, const QByteArray& bytes) {
    ::send(fd, bytes.constData(), std::size_t(bytes.size()), MSG_NOSIGNAL);
}

int connectDevsim(int port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(quint16(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

bool onlyQuestions(const char* data, ssize_t count) {
    return std::all_of(data, data + count, [](char c) { return c == '?' || c == '#'; });
}

} // namespace

ServiceRelay::ServiceRelay(const QString& socketPath, int devsimPort, QByteArray answer,
                           QByteArray onWrite)
    : m_listener(listenOnUnixSocket(socketPath)), m_devsimPort(devsimPort),
      m_answer(std::move(answer)), m_onWrite(std::move(onWrite)) {
    [[maybe_unused]] const int piped = ::pipe2(m_stop, O_CLOEXEC);
    m_thread = std::thread([this] { run(); });
}

// Writing one byte leaves the stop pipe readable for good, since nothing reads it, so every poll
// in run, serve and relay wakes and returns. Joining before closing keeps the thread from polling
// closed descriptors.
ServiceRelay::~ServiceRelay() {
    [[maybe_unused]] const ssize_t n = ::write(m_stop[1], "x", 1);
    m_thread.join();
    for (const int fd : {m_listener, m_stop[0], m_stop[1]})
        ::close(fd);
}

QStringList ServiceRelay::hellos() const {
    std::lock_guard lock(m_mutex);
    return m_hellos;
}

// Clients are taken one at a time: the next accept waits until serve has finished with the current
// one.
void ServiceRelay::run() {
    for (;;) {
        pollfd fds[2] = {{m_stop[0], POLLIN, 0}, {m_listener, POLLIN, 0}};
        ::poll(fds, 2, -1);
        if (fds[0].revents != 0)
            return;
        const int client = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0)
            continue;
        serve(client);
        ::close(client);
    }
}

void ServiceRelay::serve(int client) {
    QByteArray hello;
    // The hello is read one byte at a time, so nothing after its newline is taken from the socket;
    // those bytes stay for relay to forward.
    while (!hello.contains('\n')) {
        pollfd fds[2] = {{m_stop[0], POLLIN, 0}, {client, POLLIN, 0}};
        ::poll(fds, 2, -1);
        if (fds[0].revents != 0)
            return;
        char c = 0;
        if (::recv(client, &c, 1, 0) != 1)
            return;
        hello += c;
    }
    {
        std::lock_guard lock(m_mutex);
        m_hellos << QString::fromLatin1(hello);
    }
    sendAll(client, m_answer);
    // Only an answer starting with "OK" opens the relay; any other answer ends the client after
    // the hello.
    if (m_answer.startsWith("OK"))
        relay(client, hello.contains(" monitor"));
}

void ServiceRelay::relay(int client, bool monitor) {
    // With no devsim port the device is -1. Poll ignores negative descriptors, so only the stop
    // pipe and the client wake the loop.
    const int device = m_devsimPort > 0 ? connectDevsim(m_devsimPort) : -1;
    const QByteArray onWrite = monitor ? QByteArray("!RO\r\n") : m_onWrite;
    for (;;) {
        pollfd fds[3] = {{m_stop[0], POLLIN, 0}, {client, POLLIN, 0}, {device, POLLIN, 0}};
        ::poll(fds, 3, -1);
        if (fds[0].revents != 0)
            break;
        char buffer[512];
        if (fds[1].revents != 0) {
            const ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
            if (n <= 0)
                break;
            // A buffer of only '?' and '#' passes through to the device; "?#" is forwarded, "?x"
            // gets the onWrite reply. With an empty onWrite on a non-monitor, everything passes
            // through. A monitor always gets "!RO\r\n" and nothing reaches the device.
            if (!onWrite.isEmpty() && !onlyQuestions(buffer, n))
                sendAll(client, onWrite);
            else if (device >= 0)
                sendAll(device, QByteArray(buffer, n));
        }
        if (fds[2].revents != 0) {
            const ssize_t n = ::recv(device, buffer, sizeof buffer, 0);
            // A device close or error ends the relay, just as a client close does.
            if (n <= 0)
                break;
            sendAll(client, QByteArray(buffer, n));
        }
    }
    if (device >= 0)
        ::close(device);
}
