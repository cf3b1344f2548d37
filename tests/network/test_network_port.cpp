// SPDX-License-Identifier: GPL-3.0-or-later
// Network lines under the port against small servers of the test's own.
#include "ComPort.h"
#include "Errors.h"
#include "Loopback.h"
#include "NetworkLine.h"
#include "Orbex_d.h"
#include "PortKeeper.h"
#include "Wait.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <cerrno>
#include <cstring>
#include <gtest/gtest.h>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// A listening socket on 127.0.0.1 with a free port. With a backlog of 0 it
// is bound but not listening: a port where nothing listens, which no one
// else takes while the test holds it.
class Listener {
public:
    explicit Listener(int backlog = 4) { m_fd = bindLoopback(m_port, backlog); }
    ~Listener() {
        if (m_client >= 0)
            ::close(m_client);
        ::close(m_fd);
    }
    QString name(const char* scheme) const {
        return QStringLiteral("%1://127.0.0.1:%2").arg(QLatin1String(scheme)).arg(m_port);
    }
    // Accepts the waiting client, running the event loop meanwhile.
    bool accept() {
        return waitFor([&] {
            pollfd p{m_fd, POLLIN, 0};
            if (::poll(&p, 1, 0) != 1)
                return false;
            m_client = ::accept(m_fd, nullptr, nullptr);
            return m_client >= 0;
        });
    }
    void send(const QByteArray& bytes) const { ::send(m_client, bytes.data(), bytes.size(), 0); }
    QByteArray receive(int count) const {
        QByteArray got;
        waitFor([&] {
            char buffer[256];
            pollfd p{m_client, POLLIN, 0};
            if (::poll(&p, 1, 0) == 1) {
                const ssize_t n = ::recv(m_client, buffer, sizeof buffer, 0);
                if (n > 0)
                    got.append(buffer, n);
            }
            return got.size() >= count;
        });
        return got;
    }
    void closeClient() {
        ::close(m_client);
        m_client = -1;
    }

private:
    int m_fd = -1;
    int m_client = -1;
    int m_port = 0;
};

TEST(NetworkNames, AcceptsTheTwoSchemesWithNamesAndAddressesAndExplainsTheRest) {
    const char* good[] = {"tcp://rack-3:4001",  "rfc2217://10.1.2.3:65535", "RFC2217://[::1]:2217",
                          "tcp://[fd00::5]:1/", "tcp://a.b.example:7",      " tcp://rack-3:4001\t"};
    for (const char* name : good)
        EXPECT_EQ(NetworkLine::nameProblem(QString::fromLatin1(name)), QString()) << name;
    const char* bad[] = {"tcp://rack-3",  "tcp://rack-3:",   "tcp://rack-3:0",  "tcp://h:65536",
                         "tcp://:4001",   "tcp://[::1:4001", "tcp://[rack]:80", "udp://h:1",
                         "tcp://ra ck:1", "tcp://h:1/x",     "rfc2217://h:+80", "tcp://h..x:1"};
    for (const char* name : bad) {
        const QString problem = NetworkLine::nameProblem(QString::fromLatin1(name));
        EXPECT_TRUE(problem.contains("tcp://HOST:PORT or rfc2217://HOST:PORT")) << name;
    }
    EXPECT_EQ(NetworkLine::description("rfc2217://[::1]:2217"), "[::1]:2217 (network)");
    EXPECT_TRUE(NetworkLine::isNetworkName("udp://h:1"));
    EXPECT_TRUE(NetworkLine::isNetworkName(" tcp://h:1"));
    EXPECT_FALSE(NetworkLine::isNetworkName("/dev/ttyUSB0"));
}

// A process out of descriptors is told how to raise its limit, not to check
// the network.
TEST(NetworkNames, AnOpenFileLimitHasItsOwnHint) {
    const net::Endpoint at{net::Scheme::Tcp, "rack-3", "4001"};
    const struct {
        int error;
        const char* hint;
    } cases[] = {
        {EMFILE, "ulimit -n"}, {ENFILE, "fs.file-max"}, {ENETUNREACH, "network connection"}};
    for (const auto& test : cases) {
        const auto text = NetworkLine::failureText(
            at, {net::Failure::SystemError, std::strerror(test.error), test.error}, 5);
        EXPECT_EQ(text.reason, QString("rack-3:4001: ") + std::strerror(test.error));
        EXPECT_TRUE(text.hint.contains(test.hint)) << qPrintable(text.hint);
    }
}

TEST(NetworkPort, AMalformedNameFailsTheOpenWithTheAcceptedForms) {
    TComPort port;
    port.setPort("tcp://rack-3");
    try {
        port.Open();
        FAIL() << "opened";
    } catch (const EComError& e) {
        const QStringList lines = e.message().split('\r');
        ASSERT_EQ(lines.size(), 3);
        EXPECT_EQ(lines[0], "TCOMPORT : cannot open tcp://rack-3");
        EXPECT_TRUE(lines[2].contains("rfc2217://HOST:PORT"));
    }
    EXPECT_FALSE(port.Opened());
}

// Each failure ends the connection attempt with its reason and hint, and the
// window's thread never waits for it.
TEST(NetworkPort, FailedConnectionsSayWhy) {
    Listener silent;
    Listener refusing;
    Listener refusingRaw;
    Listener babbling;
    const Listener deaf(0);
    struct Case {
        QString name;
        std::function<void()> server;
        const char* reason;
        const char* hint;
    } cases[] = {
        {deaf.name("tcp"), nullptr, "Connection refused by", "Nothing listens"},
        {QStringLiteral("rfc2217://nothing-here.invalid:4001"), nullptr,
         "Host nothing-here.invalid not found", "name service"},
        {silent.name("rfc2217"), [&] { silent.accept(); }, "did not answer the COM port control",
         "telnet(rfc2217)"},
        {refusing.name("rfc2217"),
         [&] {
             refusing.accept();
             refusing.send("Port already in use\r\n");
             refusing.closeClient();
         },
         "refused the connection: \"Port already in use\"",
         "Another client holds the line at the server"},
        {refusingRaw.name("tcp"),
         [&] {
             refusingRaw.accept();
             refusingRaw.send("Port already in use\r\n");
             refusingRaw.closeClient();
         },
         "refused the connection: \"Port already in use\"", "kickolduser"},
        {babbling.name("rfc2217"),
         [&] {
             babbling.accept();
             babbling.send(QByteArray(70000, 'x'));
         },
         "misbehaved: it sent more than 65536 data bytes before answering",
         "connects again by itself"},
    };
    for (Case& test : cases) {
        TComPort port;
        port.setPort(test.name);
        QElapsedTimer openTime;
        openTime.start();
        port.Open();
        EXPECT_LT(openTime.elapsed(), 500) << qPrintable(test.name);
        EXPECT_TRUE(port.connecting());
        if (test.server)
            test.server();
        ASSERT_TRUE(waitFor([&] { return port.lineGone(); }, 15000)) << qPrintable(test.name);
        const QStringList lines = port.lineProblem().split('\r');
        ASSERT_EQ(lines.size(), 3) << qPrintable(port.lineProblem());
        EXPECT_EQ(lines[0], "TCOMPORT : cannot open " + test.name);
        EXPECT_TRUE(lines[1].contains(test.reason)) << qPrintable(lines[1]);
        EXPECT_TRUE(lines[2].contains(test.hint)) << qPrintable(lines[2]);
        EXPECT_EQ(port.lineInUseAtServer(), QString(test.reason).contains("in use"));
    }
}

TEST(NetworkPort, RawTcpCarriesBytesBothWaysAndAClosedConnectionIsAVanishedLine) {
    Listener server;
    TComPort port;
    // A short time in which the server's words and close count as its refusal.
    constexpr std::chrono::milliseconds EarlyWindow{150};
    port.setEarlyWindow(EarlyWindow);
    PortKeeper keeper(port);
    QByteArray received;
    port.setReceiveMode(rmRAW);
    port.ReceiveCallBack = [&](const QByteArray& data) { received += data; };
    EXPECT_TRUE(keeper.choose(server.name("tcp")));
    EXPECT_TRUE(keeper.connecting());
    EXPECT_EQ(keeper.state(), PortKeeper::State::Waiting);
    ASSERT_TRUE(server.accept());
    ASSERT_TRUE(waitFor([&] { return port.lineReady(); }));
    QElapsedTimer sinceReady; // no longer than since the connect
    sinceReady.start();
    EXPECT_EQ(keeper.state(), PortKeeper::State::Open);

    const QByteArray all = [] {
        QByteArray bytes;
        for (int i = 0; i < 256; ++i)
            bytes += char(i);
        return bytes;
    }();
    port.Send(all);
    EXPECT_EQ(server.receive(256), all);
    server.send(all);
    ASSERT_TRUE(waitFor([&] { return received.size() >= 256; }));
    EXPECT_EQ(received, all);
    // The worker owns the connection's settings now.
    EXPECT_THROW(port.setBaud(19200), EComError);
    EXPECT_EQ(port.Baud(), 9600u);

    // Past that time the bytes the server sent are the device's, and its close a plain one.
    ASSERT_TRUE(waitFor([&] { return sinceReady.hasExpired(EarlyWindow.count()); }));
    server.closeClient();
    ASSERT_TRUE(waitFor([&] { return port.lineGone(); }));
    EXPECT_EQ(keeper.state(), PortKeeper::State::Waiting);
    EXPECT_TRUE(keeper.problem().contains("closed the connection\r"))
        << qPrintable(keeper.problem());
    EXPECT_TRUE(keeper.problem().contains("connects again by itself"));

    EXPECT_TRUE(keeper.retry());  // a new attempt, not a wait for a path
    EXPECT_FALSE(keeper.retry()); // ...which is left to run
    ASSERT_TRUE(server.accept());
    ASSERT_TRUE(waitFor([&] { return port.lineReady(); }));
    EXPECT_EQ(keeper.problem(), QString());
}

// What a dropped connection left of a reply never glues to the first reply
// on the new one: the unit is known again from its first answer, not two
// seconds later when the driver asks again.
TEST(NetworkDriver, ALineBackAfterADropStartsWithNothingOfTheOldOne) {
    Listener server;
    TOrbex driver;
    driver.setPortName(server.name("tcp"));
    ASSERT_TRUE(server.accept());
    EXPECT_EQ(server.receive(1), "?");
    server.send("DEV64\r\nHP12"); // dropped in the middle of a reply
    ASSERT_TRUE(waitFor([&] { return driver.deviceType() == 64; }));
    server.closeClient();
    ASSERT_TRUE(waitFor([&] { return driver.deviceType() == 0; }));

    ASSERT_TRUE(server.accept()); // the driver connects again by itself
    EXPECT_EQ(server.receive(1), "?");
    server.send("DEV64\r\n"); // the only answer this server gives
    EXPECT_TRUE(waitFor([&] { return driver.deviceType() == 64; }));
}

// An RFC 2217 server that takes every client and closes at once, never
// answering: each connect of the driver fails after the TCP handshake, and
// the server notes when it came.
class ClosingServer {
public:
    ClosingServer() {
        int port = 0;
        m_listen = bindLoopback(port, 8);
        m_name = QStringLiteral("rfc2217://127.0.0.1:%1").arg(port);
        m_thread = std::thread([this] {
            for (int client; (client = ::accept(m_listen, nullptr, nullptr)) >= 0;) {
                ::close(client);
                const std::lock_guard lock(m_mutex);
                m_accepted.push_back(std::chrono::steady_clock::now());
            }
        });
    }
    ~ClosingServer() {
        ::shutdown(m_listen, SHUT_RDWR); // ends the accept
        m_thread.join();
        ::close(m_listen);
    }
    QString name() const { return m_name; }
    std::vector<std::chrono::steady_clock::time_point> accepted() const {
        const std::lock_guard lock(m_mutex);
        return m_accepted;
    }

private:
    int m_listen = -1;
    QString m_name;
    mutable std::mutex m_mutex;
    std::vector<std::chrono::steady_clock::time_point> m_accepted;
    std::thread m_thread;
};

// With a watchdog far too slow to try again itself, the connects follow the
// back-off alone: the first delay, doubled, up to the last, each well inside
// the usual 2 s watchdog period.
TEST(NetworkPort, AFailingLineIsTriedAgainAfterDelaysThatDoubleUpToTheLast) {
    ClosingServer server;
    // A port map folder of its own: a change to the shared one (another test
    // writing it) would make the driver try again at once, as it should.
    QTemporaryDir config;
    const QByteArray sharedConfig = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
    TOrbex driver(nullptr, std::chrono::seconds(60));
    qputenv("XDG_CONFIG_HOME", sharedConfig);
    // Its one early tick, which asks for the device and tries the port, has
    // come and gone before there is a port to try.
    bool asked = false;
    driver.OnSentString = [&](QObject*, int) { asked = true; };
    ASSERT_TRUE(waitFor([&] { return asked; }));
    driver.OnSentString = nullptr;
    driver.setPortName(server.name());
    ASSERT_TRUE(waitFor([&] { return server.accepted().size() >= 5; }, 15000));
    const auto times = server.accepted();
    std::vector<qint64> gaps;
    for (std::size_t i = 1; i < 5; ++i)
        gaps.push_back(
            std::chrono::duration_cast<std::chrono::milliseconds>(times[i] - times[i - 1]).count());
    const auto shown = [&] {
        std::string text;
        for (qint64 gap : gaps)
            text += std::to_string(gap) + " ms ";
        return text;
    }();
    // Expected 250, 500, 1000, 1000; a timer may fire up to 5 % early, a
    // loaded machine makes each later.
    const int expected[] = {TOrbex::FirstReconnectMs, 2 * TOrbex::FirstReconnectMs,
                            TOrbex::LastReconnectMs, TOrbex::LastReconnectMs};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_GE(gaps[i], expected[i] * 9 / 10) << shown;
        EXPECT_LT(gaps[i], expected[i] + 600) << shown;
    }
    EXPECT_LT(gaps[0], gaps[1]) << shown;
    EXPECT_LT(gaps[1], gaps[2]) << shown;
    EXPECT_LT(gaps[3], TOrbex::DefaultWatchdogPeriod.count()) << shown;
}

} // namespace
