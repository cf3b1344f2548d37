// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

// A pseudo-terminal pair for tests: the slave path is what the program opens
// as its serial port, the master is the far end (the "device").
class Pty {
public:
    Pty();
    ~Pty();
    Pty(const Pty&) = delete;
    Pty& operator=(const Pty&) = delete;

    bool isValid() const { return m_master >= 0; }
    QString slavePath() const { return m_slavePath; }
    int masterFd() const { return m_master; }
    // A slave descriptor the pair keeps open; its termios are the line's.
    int slaveFd() const { return m_slaveKeepOpen; }

    // Writes all bytes to the master side.
    void write(const QByteArray& bytes);
    // Bytes written to the master that the program has not read yet.
    qsizetype unread() const;
    // Reads what the program sent, waiting up to timeoutMs for the first byte
    // and then until the line has been quiet for quietMs.
    QByteArray read(int timeoutMs = 2000, int quietMs = 50);
    // Reads until at least `count` bytes arrived or the time is up.
    QByteArray readAtLeast(qsizetype count, int timeoutMs = 5000);
    // Closes the master: the slave side sees a hang-up, as when a USB
    // adapter is unplugged.
    void closeMaster();

private:
    // Processes events, then appends what the master can read now; false if nothing.
    bool readSome(QByteArray& out);

    int m_master = -1;
    int m_slaveKeepOpen = -1;
    QString m_slavePath;
};
