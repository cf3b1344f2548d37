// SPDX-License-Identifier: GPL-3.0-or-later
#include "PseudoTerminal.h"

#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <pty.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace {
// Formats the current errno in the local encoding, so it has to be called straight after the
// failing call, before anything else can change errno.
QString systemError() {
    return QString::fromLocal8Bit(std::strerror(errno));
}
} // namespace

PseudoTerminal::~PseudoTerminal() {
    unplug();
}

void PseudoTerminal::unplug() {
    // Saved before removeLink() clears m_linkPath, so plugIn() can put the symlink back at the
    // same place; removeLink() still compares against the old slave path here.
    m_unpluggedLink = m_linkPath;
    removeLink();
    // Each descriptor is set to -1 once closed, so the destructor's unplug() after an earlier
    // unplug() closes nothing twice.
    for (int* fd : {&m_slave, &m_master})
        if (*fd >= 0) {
            ::close(*fd);
            *fd = -1;
        }
}

bool PseudoTerminal::plugIn(QString& error) {
    // The link is placed only once the new pair exists, because it must point at the new slave
    // path; with no link before the unplug, only the pair is made.
    return open(error) && (m_unpluggedLink.isEmpty() || placeLink(m_unpluggedLink, error));
}

bool PseudoTerminal::open(QString& error) {
    char name[256] = {};
    termios tio{};
    cfmakeraw(&tio);
    // With cfmakeraw this gives 8 data bits, no parity and no echo; CLOCAL ignores the modem lines
    // and CREAD turns the receiver on.
    tio.c_cflag |= CLOCAL | CREAD;
    cfsetispeed(&tio, B9600);
    cfsetospeed(&tio, B9600);
    if (openpty(&m_master, &m_slave, name, &tio, nullptr) != 0) {
        error = QStringLiteral("cannot create a pseudo-terminal: %1").arg(systemError());
        return false;
    }
    for (int fd : {m_master, m_slave})
        fcntl(fd, F_SETFD, FD_CLOEXEC);
    // Only the master is made non-blocking: Session expects EAGAIN from it rather than a stalled
    // loop, while the slave is merely held open.
    fcntl(m_master, F_SETFL, fcntl(m_master, F_GETFL) | O_NONBLOCK);
    m_slavePath = QString::fromLocal8Bit(name);
    return true;
}

bool PseudoTerminal::placeLink(const QString& path, QString& error) {
    const QByteArray link = QFile::encodeName(path);
    struct stat st {};
    // lstat looks at the link itself rather than its target, so a dangling symlink left by an
    // earlier run is still recognised as a symlink and replaced.
    if (::lstat(link.constData(), &st) == 0) {
        if (!S_ISLNK(st.st_mode)) {
            error = QStringLiteral("%1 exists and is not a symlink").arg(path);
            return false;
        }
        ::unlink(link.constData());
    }
    if (::symlink(QFile::encodeName(m_slavePath).constData(), link.constData()) != 0) {
        error = QStringLiteral("cannot create the symlink %1: %2").arg(path, systemError());
        return false;
    }
    // Recorded only on success, so removeLink() touches no path that this object did not create.
    m_linkPath = path;
    return true;
}

void PseudoTerminal::removeLink() {
    if (m_linkPath.isEmpty())
        return;
    // Another emulator may have taken the place over since.
    if (QFile::symLinkTarget(m_linkPath) == m_slavePath)
        QFile::remove(m_linkPath);
    m_linkPath.clear();
}
