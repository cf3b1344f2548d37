// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Wait.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <algorithm>
#include <unistd.h>
#include <utility>
#include <vector>

// Debian's ser2net as a child process, with a configuration file of its own
// in the build tree, bridging TCP ports to ptys. Each line listens on an
// address of its own (127.0.0.1, 127.0.0.2, ...; or the one address it is
// placed on) and a port that ser2net picks itself (port 0), found once it
// listens: no port is chosen and let go for another test to take. A restart
// keeps the ports found.
class Ser2net {
public:
    // Where it runs and what each connection gets besides its accepter and
    // connector.
    struct Placement {
        QString host;           // an IPv4 address; empty: 127.0.0.N for line N-1
        QStringList launcher;   // runs ser2net, for example in another network namespace
        QString sessionOptions; // YAML lines indented as a connection's keys
    };
    struct Line {
        QString accepter; // "tcp" or "telnet(rfc2217)"
        QString device;   // the pty slave
        QString settings; // the connector's line settings, for example "9600n81"
        int port = 0;     // found by start()
    };

    static QString program() {
        return QStandardPaths::findExecutable("ser2net", {"/usr/sbin", "/usr/bin"});
    }

    Ser2net() = default;
    explicit Ser2net(Placement placement) : m_placement(std::move(placement)) {}
    ~Ser2net() { stop(); }

    // A line; returns its number for name().
    int add(const QString& accepter, const QString& device,
            const QString& settings = QStringLiteral("9600n81")) {
        m_lines.push_back({accepter, device, settings});
        return int(m_lines.size()) - 1;
    }

    // The port name of a line once started, "tcp://127.0.0.N:PORT" or "rfc2217://...".
    QString name(int line) const {
        const Line& l = m_lines.at(std::size_t(line));
        const QString scheme = l.accepter == QLatin1String("tcp") ? "tcp" : "rfc2217";
        return QStringLiteral("%1://%2:%3").arg(scheme, address(line)).arg(l.port);
    }

    // Writes the configuration and starts ser2net; true once every line listens.
    bool start() {
        QFile file(m_dir.filePath("ser2net.yaml"));
        if (!file.open(QIODevice::WriteOnly))
            return false;
        for (std::size_t n = 0; n < m_lines.size(); ++n) {
            const Line& line = m_lines[n];
            file.write(
                QStringLiteral("connection: &line%1\n"
                               "  accepter: %2tcp,%3,%4\n"
                               "  connector: serialdev,%5,%6,local\n")
                    .arg(n)
                    .arg(line.accepter == QLatin1String("tcp") ? QString() : line.accepter + ',')
                    .arg(address(int(n)))
                    .arg(line.port)
                    .arg(line.device, line.settings)
                    .toUtf8() +
                m_placement.sessionOptions.toUtf8());
        }
        file.close();
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        const QStringList command =
            m_placement.launcher + QStringList{program(), "-n", "-d", "-c", file.fileName()};
        m_process.start(command.first(), command.mid(1));
        return m_process.waitForStarted() && waitFor([&] { return findPorts(); }, 10000);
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
    QString address(int line) const {
        return m_placement.host.isEmpty() ? QStringLiteral("127.0.0.%1").arg(line + 1)
                                          : m_placement.host;
    }

    // An address as /proc/net/tcp writes it: hexadecimal in the host's byte order.
    static QByteArray procAddress(const QString& address) {
        QByteArray hex;
        const QStringList parts = address.split('.');
        for (auto part = parts.rbegin(); part != parts.rend(); ++part)
            hex += QByteArray::number(part->toInt(), 16).rightJustified(2, '0').toUpper();
        return hex;
    }

    // Finds each line's port among the sockets ser2net listens on, by the
    // line's address (/proc, in ser2net's own network namespace: looking does
    // not connect, so ser2net does not open its lines). True once every line
    // listens. Placed on one address, it tells apart no more than one line.
    bool findPorts() {
        QSet<QByteArray> inodes;
        const QString fds = QStringLiteral("/proc/%1/fd").arg(m_process.processId());
        for (const QString& fd : QDir(fds).entryList(QDir::System | QDir::NoDotAndDotDot)) {
            char target[64] = {};
            const QByteArray path = QFile::encodeName(fds + '/' + fd);
            if (::readlink(path.constData(), target, sizeof target - 1) > 0 &&
                QByteArray(target).startsWith("socket:["))
                inodes << QByteArray(target).mid(8).chopped(1);
        }
        QFile table(QStringLiteral("/proc/%1/net/tcp").arg(m_process.processId()));
        if (!table.open(QIODevice::ReadOnly))
            return false;
        std::vector<int> found(m_lines.size(), 0);
        // "  0: 0200007F:96D7 00000000:0000 0A ... INODE ...": the address in
        // the host's byte order, state 0A is LISTEN.
        for (const QByteArray& row : table.readAll().split('\n')) {
            const QList<QByteArray> fields = row.simplified().split(' ');
            if (fields.size() < 10 || fields[3] != "0A" || !inodes.contains(fields[9]))
                continue;
            const QList<QByteArray> local = fields[1].split(':');
            for (std::size_t n = 0; n < m_lines.size(); ++n) {
                if (found[n] == 0 && local[0] == procAddress(address(int(n)))) {
                    found[n] = local[1].toInt(nullptr, 16);
                    break;
                }
            }
        }
        if (std::count(found.begin(), found.end(), 0) > 0)
            return false;
        for (std::size_t n = 0; n < m_lines.size(); ++n)
            m_lines[n].port = found[n];
        return true;
    }

    QTemporaryDir m_dir{QDir::current().filePath("ser2net-XXXXXX")};
    Placement m_placement;
    std::vector<Line> m_lines;
    QProcess m_process;
};
