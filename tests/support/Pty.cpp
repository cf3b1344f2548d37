// SPDX-License-Identifier: GPL-3.0-or-later
#include "Pty.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

// If openpty fails, the master stays -1, so isValid is false and the slave path stays empty.
Pty::Pty() {
    int slave = -1;
    char name[256] = {};
    if (openpty(&m_master, &slave, name, nullptr, nullptr) != 0) {
        m_master = -1;
        return;
    }
    // Raw mode on the slave passes bytes through unchanged, with no echo, line editing or CR/LF
    // translation.
    termios tio{};
    tcgetattr(slave, &tio);
    cfmakeraw(&tio);
    tcsetattr(slave, TCSANOW, &tio);
    // Keep one slave descriptor open so that the master does not see a
    // hang-up between the program's closes and opens of the port.
    m_slaveKeepOpen = slave;
    // A non-blocking master lets readSome return at once when nothing is queued, and lets write
    // wait by polling instead.
    fcntl(m_master, F_SETFL, fcntl(m_master, F_GETFL) | O_NONBLOCK);
    // Close-on-exec keeps both descriptors out of any process a test starts.
    fcntl(m_master, F_SETFD, FD_CLOEXEC);
    fcntl(m_slaveKeepOpen, F_SETFD, FD_CLOEXEC);
    m_slavePath = QString::fromLocal8Bit(name);
}

Pty::~Pty() {
    closeMaster();
    if (m_slaveKeepOpen >= 0)
        ::close(m_slaveKeepOpen);
}

// FIONREAD on the slave counts bytes the master wrote that are still queued on the slave's side;
// it returns -1 if the ioctl fails.
qsizetype Pty::unread() const {
    int count = 0;
    return ::ioctl(m_slaveKeepOpen, FIONREAD, &count) == 0 ? count : -1;
}

void Pty::write(const QByteArray& bytes) {
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(m_master, bytes.constData() + done, size_t(bytes.size() - done));
        if (n > 0) {
            done += n;
        } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
            return;
        } else {
            // A full buffer, EAGAIN or EINTR waits up to 100 ms for room, then retries the
            // remainder.
            pollfd p{m_master, POLLOUT, 0};
            ::poll(&p, 1, 100);
        }
    }
}

bool Pty::readSome(QByteArray& out) {
    // Events run first, so a program in this thread can flush queued port writes before the read.
    QCoreApplication::processEvents();
    char buf[4096];
    const ssize_t n = ::read(m_master, buf, sizeof buf);
    if (n <= 0)
        return false;
    out.append(buf, n);
    return true;
}

QByteArray Pty::read(int timeoutMs, int quietMs) {
    QByteArray out;
    QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        if (readSome(out))
            continue;
        // Before the first byte, the poll waits at most 10 ms per round until the deadline; after
        // it, each poll waits quietMs.
        const int wait = out.isEmpty() ? int(qMin<qint64>(10, deadline.remainingTime())) : quietMs;
        if (out.isEmpty() && deadline.hasExpired())
            return out;
        pollfd p{m_master, POLLIN, 0};
        // A quiet period alone does not end the read: one more event pass must also leave nothing
        // to read.
        if (::poll(&p, 1, wait) == 0 && !out.isEmpty()) {
            QCoreApplication::processEvents();
            if (::poll(&p, 1, 0) == 0)
                return out;
        }
    }
}

// The result can exceed count, since each read appends up to 4096 bytes; it is shorter if the
// deadline passes.
QByteArray Pty::readAtLeast(qsizetype count, int timeoutMs) {
    QByteArray out;
    QDeadlineTimer deadline(timeoutMs);
    while (out.size() < count && !deadline.hasExpired()) {
        if (readSome(out))
            continue;
        pollfd p{m_master, POLLIN, 0};
        ::poll(&p, 1, 10);
    }
    return out;
}

void Pty::closeMaster() {
    if (m_master >= 0) {
        ::close(m_master);
        // Resetting to -1 makes a second call, such as the destructor's, do nothing.
        m_master = -1;
    }
}
