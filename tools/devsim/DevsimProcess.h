// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

// orbex-devsim as a child process, for tests and benchmarks: starts it, reads
// the slave path it prints, and ends it with SIGTERM.
class DevsimProcess {
public:
    explicit DevsimProcess(const QStringList& arguments = {});
    ~DevsimProcess();
    DevsimProcess(const DevsimProcess&) = delete;
    DevsimProcess& operator=(const DevsimProcess&) = delete;

    // Starts the emulator and waits for its slave path; false if it failed.
    bool start(int timeoutMs = 10000);
    QString slavePath() const { return m_slavePath; }
    QProcess& process() { return m_process; }
    // Sends a signal (SIGUSR1 toggles silence).
    void signal(int signalNumber);
    // Asks it to end (SIGTERM) and returns its exit status, -1 if it had to be killed.
    int stop(int timeoutMs = 10000);

    // $ORBEX_BIN_DIR/orbex-devsim, else the one beside the running program.
    static QString program();

private:
    QProcess m_process;
    QStringList m_arguments;
    QString m_slavePath;
};
