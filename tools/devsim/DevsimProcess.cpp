// SPDX-License-Identifier: GPL-3.0-or-later
#include "DevsimProcess.h"

#include <QCoreApplication>
#include <QDir>
#include <csignal>
#include <sys/prctl.h>

// Errors go straight to the caller's standard error, so standard output is left for the emulator's
// first line, the slave path that start() reads.
DevsimProcess::DevsimProcess(const QStringList& arguments) : m_arguments(arguments) {
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // An emulator must not outlive a test or benchmark that crashed.
    m_process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
}

DevsimProcess::~DevsimProcess() {
    if (m_process.state() != QProcess::NotRunning)
        stop();
}

QString DevsimProcess::program() {
    // The variable wins only when it is set and not empty; otherwise the emulator is looked for in
    // the folder of the running test or benchmark.
    QString dir = qEnvironmentVariable("ORBEX_BIN_DIR");
    if (dir.isEmpty())
        dir = QCoreApplication::applicationDirPath();
    return QDir(dir).filePath(QStringLiteral("orbex-devsim"));
}

bool DevsimProcess::start(int timeoutMs) {
    m_process.start(program(), m_arguments);
    if (!m_process.waitForStarted(timeoutMs))
        return false;
    // Each wait may last timeoutMs, so a slow start can take longer in all; a part line keeps the
    // loop going until its end arrives.
    while (!m_process.canReadLine()) {
        if (!m_process.waitForReadyRead(timeoutMs))
            return false;
    }
    // trimmed() drops the line end, and an empty first line counts as a failed start.
    m_slavePath = QString::fromLocal8Bit(m_process.readLine().trimmed());
    return !m_slavePath.isEmpty();
}

void DevsimProcess::signal(int signalNumber) {
    if (m_process.state() == QProcess::Running)
        ::kill(pid_t(m_process.processId()), signalNumber);
}

int DevsimProcess::stop(int timeoutMs) {
    if (m_process.state() == QProcess::NotRunning)
        return m_process.exitCode();
    m_process.terminate();
    // A crash or a timeout after SIGTERM falls through to kill() and is reported as -1, not as an
    // exit status.
    if (m_process.waitForFinished(timeoutMs) && m_process.exitStatus() == QProcess::NormalExit)
        return m_process.exitCode();
    m_process.kill();
    m_process.waitForFinished(timeoutMs);
    return -1;
}
