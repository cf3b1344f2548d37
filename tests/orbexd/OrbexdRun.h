// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "DevsimProcess.h"
#include "TempFolder.h"
#include "Wait.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QProcess>
#include <csignal>
#include <gtest/gtest.h>
#include <memory>

// orbexd as a child process with its own configuration file, socket and
// runtime folder; its standard error is kept (problems, audit lines).
class OrbexdRun {
public:
    // Creates "run" with owner-only read, write and search rights (0700). start() passes it as
    // XDG_RUNTIME_DIR.
    OrbexdRun() {
        QDir(m_folder.path()).mkdir(QStringLiteral("run"));
        QFile::setPermissions(m_folder.filePath(QStringLiteral("run")),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    // Stops the service, so no orbexd outlives its test.
    ~OrbexdRun() { stop(); }

    QString folder() const { return m_folder.path(); }
    QString configFile() const { return m_folder.filePath(QStringLiteral("orbexd.conf")); }
    QString socketPath() const { return m_folder.filePath(QStringLiteral("orbexd.sock")); }
    void writeConfig(const QByteArray& text) const {
        m_folder.write(QStringLiteral("orbexd.conf"), text);
    }

    // Looks for orbexd in the same folder as the emulator's program.
    static QString program() {
        return QDir(QFileInfo(DevsimProcess::program()).path()).filePath(QStringLiteral("orbexd"));
    }

    // Starts the service and waits until it listens and has read its file.
    bool start() {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("ORBEXD_SOCKET"), socketPath());
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_folder.filePath(QStringLiteral("run")));
        m_process.setProcessEnvironment(env);
        m_process.start(program(), {QStringLiteral("--config"), configFile()});
        return waitForError("orbexd: units:") && QFileInfo::exists(socketPath());
    }

    // Standard error so far.
    QString errors() {
        m_errors += QString::fromUtf8(m_process.readAllStandardError());
        return m_errors;
    }
    // Matches anywhere in the gathered stderr, including text that came before the call.
    bool waitForError(const char* text, int timeoutMs = 10000) {
        return waitFor([&] { return errors().contains(QString::fromUtf8(text)); }, timeoutMs);
    }
    void signal(int number) { ::kill(pid_t(m_process.processId()), number); }
    // SIGTERM, then the exit status (-1: it had to be killed).
    int stop() {
        if (m_process.state() == QProcess::NotRunning)
            return m_process.exitCode();
        signal(SIGTERM);
        if (!waitFor([&] { return m_process.state() == QProcess::NotRunning; }, 10000)) {
            m_process.kill();
            m_process.waitForFinished();
            return -1;
        }
        return m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1;
    }

private:
    TempFolder m_folder;
    QProcess m_process;
    QString m_errors;
};

// A client on the service's socket, keeping all it received.
class ServiceClient {
public:
    // readyRead is connected before connecting, so no early bytes are missed. Returns false if
    // there is no connection within 5 seconds. Otherwise hello is the first thing sent.
    bool connectTo(const QString& path, const QByteArray& hello) {
        QObject::connect(&m_socket, &QLocalSocket::readyRead,
                         [this] { m_received += m_socket.readAll(); });
        m_socket.connectToServer(path);
        if (!m_socket.waitForConnected(5000))
            return false;
        send(hello);
        return true;
    }
    void send(const QByteArray& bytes) {
        // flush pushes the bytes onto the socket without waiting for the event loop.
        m_socket.write(bytes);
        m_socket.flush();
    }
    // Searches everything received since the last forget(), so a match may come from earlier
    // bytes.
    bool waitFor(const QByteArray& text, int timeoutMs = 10000) {
        return ::waitFor([&] { return m_received.contains(text); }, timeoutMs);
    }
    bool waitForClose(int timeoutMs = 10000) {
        return ::waitFor([&] { return m_socket.state() == QLocalSocket::UnconnectedState; },
                         timeoutMs);
    }
    QByteArray received() const { return m_received; }
    // Clears what has been received, so later waitFor calls match only new bytes.
    void forget() { m_received.clear(); }
    QLocalSocket& socket() { return m_socket; }

private:
    QLocalSocket m_socket;
    QByteArray m_received;
};
