// SPDX-License-Identifier: GPL-3.0-or-later
// orbex-devsim --listen: the emulator as a raw line on a TCP port.
#include "CommandTable.h"
#include "OrbexctlRun.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUrl>
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <memory>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// A plain TCP client of the emulator; -1 when it could not connect.
class Client {
public:
    explicit Client(const QString& name) {
        const QUrl url(name);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(quint16(url.port()));
        ::inet_pton(AF_INET, url.host().toLatin1().constData(), &address.sin_addr);
        m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (::connect(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            ::close(m_fd);
            m_fd = -1;
        }
    }
    ~Client() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    bool connected() const { return m_fd >= 0; }
    // Everything until the server closes, or what came within `limitMs`.
    QByteArray readToEnd(int limitMs) {
        QByteArray all;
        pollfd fd{m_fd, POLLIN, 0};
        char buffer[256];
        while (::poll(&fd, 1, limitMs) == 1) {
            const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
            if (n <= 0)
                break;
            all.append(buffer, n);
        }
        return all;
    }

private:
    int m_fd = -1;
};

std::unique_ptr<DevsimProcess> listeningDevsim(const QStringList& more = {}) {
    auto devsim = startDevsim(QStringList{"--listen", "127.0.0.1:0"} + more);
    EXPECT_TRUE(devsim->slavePath().startsWith("tcp://127.0.0.1:"))
        << qPrintable(devsim->slavePath());
    return devsim;
}

} // namespace

// Each orbexctl run is a client of its own: the values it set stay for the next.
TEST(DevsimListen, OrbexctlDumpsEveryValueOverTcpAndTheSettingsOutliveTheClient) {
    const auto devsim = listeningDevsim({"--pace"});
    const QStringList port{"--port", devsim->slavePath()};
    const OrbexctlRun dump = runOrbexctl(port + QStringList{"dump"});
    ASSERT_EQ(dump.status, 0) << qPrintable(dump.err);
    EXPECT_EQ(dump.outLines().filter(QRegularExpression("^(# )?\\w+=")).size(),
              CommandTable::ParameterCount)
        << qPrintable(dump.out);

    const OrbexctlRun set = runOrbexctl(port + QStringList{"set", "hPos=77"});
    ASSERT_EQ(set.status, 0) << qPrintable(set.err);
    const OrbexctlRun get = runOrbexctl(port + QStringList{"get", "hPos"});
    ASSERT_EQ(get.status, 0) << qPrintable(get.err);
    EXPECT_TRUE(get.outLines().contains("hPos=77")) << qPrintable(get.out);

    // A dump into a folder is named without ":" (tcp_127.0.0.1_PORT.profile).
    QTemporaryDir dir;
    const OrbexctlRun saved = runOrbexctl(port + QStringList{"dump", "--output-dir", dir.path()});
    ASSERT_EQ(saved.status, 0) << qPrintable(saved.err);
    const QString file = "tcp_127.0.0.1_" + devsim->slavePath().section(':', -1) + ".profile";
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{file});
    EXPECT_EQ(saved.out, "written to " + dir.filePath(file) + "\n");
}

// A second client is told the port is in use and closed; the first keeps it
// until it leaves.
TEST(DevsimListen, ASecondClientIsRefusedWithALineThenClosed) {
    const auto devsim = listeningDevsim();
    auto first = std::make_unique<Client>(devsim->slavePath());
    ASSERT_TRUE(first->connected());
    Client second(devsim->slavePath());
    ASSERT_TRUE(second.connected());
    EXPECT_EQ(second.readToEnd(10000), "Port already in use\r\n");

    // orbexctl meets the same refusal, even on a raw line where its first
    // writes fail before the words are read: the port cannot be opened, told
    // once, with the server's words and what frees the line.
    const OrbexctlRun refused = runOrbexctl({"--port", devsim->slavePath(), "info"});
    EXPECT_EQ(refused.status, 3) << qPrintable(refused.err);
    EXPECT_EQ(refused.err.count('\n'), 1) << qPrintable(refused.err);
    EXPECT_TRUE(refused.err.startsWith("orbexctl: cannot open tcp://127.0.0.1:"))
        << qPrintable(refused.err);
    EXPECT_TRUE(refused.err.contains("\"Port already in use\"")) << qPrintable(refused.err);
    EXPECT_TRUE(refused.err.contains("Another client holds the line")) << qPrintable(refused.err);

    first.reset();
    const OrbexctlRun info = runOrbexctl({"--port", devsim->slavePath(), "info"});
    EXPECT_EQ(info.status, 0) << qPrintable(info.err);
}
