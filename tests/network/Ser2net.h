// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Loopback.h"
#include "Wait.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <unistd.h>
#include <utility>
#include <vector>

// Debian's ser2net as a child process, on 127.0.0.1 unless placed elsewhere,
// with a configuration file of its own in the build tree, bridging free TCP
// ports to ptys.
class Ser2net {
public:
    // Where it runs and what each connection gets besides its accepter and
    // connector.
    struct Placement {
        QString host = QStringLiteral("127.0.0.1");
        QStringList launcher;   // runs ser2net, for example in another network namespace
        QString sessionOptions; // YAML lines indented as a connection's keys
    };
    struct Line {
        QString accepter; // "tcp" or "telnet(rfc2217)"
        QString device;   // the pty slave
        QString settings; // the connector's line settings, for example "9600n81"
        int port = 0;     // chosen by add()
    };

    static QString program() {
        return QStandardPaths::findExecutable("ser2net", {"/usr/sbin", "/usr/bin"});
    }

    // A free port on 127.0.0.1: bound once, then let go.
    static int freePort() {
        int port = 0;
        ::close(bindLoopback(port, 0));
        return port;
    }

    Ser2net() = default;
    explicit Ser2net(Placement placement) : m_placement(std::move(placement)) {}
    ~Ser2net() { stop(); }

    // The port name of the line, "tcp://127.0.0.1:PORT" or "rfc2217://...".
    QString add(const QString& accepter, const QString& device,
                const QString& settings = QStringLiteral("9600n81")) {
        m_lines.push_back({accepter, device, settings, freePort()});
        const QString scheme = accepter == QLatin1String("tcp") ? "tcp" : "rfc2217";
        return QStringLiteral("%1://%2:%3").arg(scheme, m_placement.host).arg(m_lines.back().port);
    }

    // Writes the configuration and starts ser2net; true once every port listens.
    bool start() {
        QFile file(m_dir.filePath("ser2net.yaml"));
        if (!file.open(QIODevice::WriteOnly))
            return false;
        int n = 0;
        for (const Line& line : m_lines)
            file.write(
                QStringLiteral("connection: &line%1\n"
                               "  accepter: %2tcp,%3,%4\n"
                               "  connector: serialdev,%5,%6,local\n")
                    .arg(++n)
                    .arg(line.accepter == QLatin1String("tcp") ? QString() : line.accepter + ',',
                         m_placement.host)
                    .arg(line.port)
                    .arg(line.device, line.settings)
                    .toUtf8() +
                m_placement.sessionOptions.toUtf8());
        file.close();
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        const QStringList command =
            m_placement.launcher + QStringList{program(), "-n", "-d", "-c", file.fileName()};
        m_process.start(command.first(), command.mid(1));
        return m_process.waitForStarted() && waitFor([&] { return listening(); }, 10000);
    }

    void stop() {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.terminate();
        if (!m_process.waitForFinished(5000))
            m_process.kill();
        m_process.waitForFinished();
    }

    QString log() { return QString::fromLocal8Bit(m_process.readAll()); }

private:
    // Every port is in LISTEN state, as ser2net's /proc/PID/net/tcp shows it
    // (in its own network namespace): looking does not connect, so ser2net
    // does not open its lines.
    bool listening() const {
        QFile table(QStringLiteral("/proc/%1/net/tcp").arg(m_process.processId()));
        if (!table.open(QIODevice::ReadOnly))
            return false;
        const QByteArray text = table.readAll();
        for (const Line& line : m_lines)
            if (!text.contains(QStringLiteral(":%1 00000000:0000 0A")
                                   .arg(line.port, 4, 16, QLatin1Char('0'))
                                   .toUpper()
                                   .toLatin1()))
                return false;
        return true;
    }

    Placement m_placement;
    QTemporaryDir m_dir{QDir::current().filePath("ser2net-XXXXXX")};
    std::vector<Line> m_lines;
    QProcess m_process;
};
