// SPDX-License-Identifier: GPL-3.0-or-later
// The service as a real process on emulated units, with clients speaking
// its line over the real Unix socket.
#include "AsNormalUser.h"
#include "OrbexdRun.h"

#include <QNetworkInterface>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// A client as another user than the service's, with plain sockets (it runs
// in a forked child): sends the hello and `bytes` and reads until `expected`
// arrives. What went wrong, or nothing.
std::string talkAsNormalUser(const QString& folder, const QString& socketPath,
                             const QByteArray& bytes, const QByteArray& expected) {
    // The lambda runs in the forked child as the other user; its string is the child's verdict,
    // and an empty one means success.
    return asNormalUser(folder, [&]() -> std::string {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        struct sockaddr_un address {};
        address.sun_family = AF_UNIX;
        const QByteArray path = QFile::encodeName(socketPath);
        // The address was zeroed above, so the bytes after the copied path stay zero and end it.
        std::memcpy(address.sun_path, path.constData(), std::size_t(path.size()));
        if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
            return "cannot connect";
        // The hello and the bytes go out in a single write, so the service parses them as one
        // stream.
        const QByteArray sent = "UNIT a\n" + bytes;
        if (::write(fd, sent.constData(), std::size_t(sent.size())) != sent.size())
            return "cannot send";
        QByteArray received;
        // Reads accumulate until expected appears anywhere in them; poll waits at most 10 seconds
        // for each read, and a timeout, an error or the end of the stream gives up with what did
        // arrive.
        while (!received.contains(expected)) {
            struct pollfd wait {
                fd, POLLIN, 0
            };
            char buffer[4096];
            const ssize_t got =
                ::poll(&wait, 1, 10000) == 1 ? ::read(fd, buffer, sizeof buffer) : 0;
            if (got <= 0)
                return "did not receive " + expected.toStdString() + ", only " +
                       received.toStdString();
            received.append(buffer, got);
        }
        ::close(fd);
        return {};
    });
}

// For a name a and a path P it gives "[unit a]\nline = P\n", one unit section of the service's
// config.
QByteArray unitSection(const QByteArray& name, const QString& line) {
    return "[unit " + name + "]\nline = " + line.toUtf8() + "\n";
}

// Two emulated units, a and b, on one service; the TCP face off unless a
// test turns it on.
class ServiceOnUnits : public ::testing::Test {
protected:
    // Both emulators must run before the service starts, as the config names their slave paths; a
    // failed start returns from SetUp and the test is not run.
    void SetUp() override {
        for (auto* devsim : {&m_a, &m_b}) {
            *devsim = std::make_unique<DevsimProcess>();
            ASSERT_TRUE((*devsim)->start());
        }
    }

    QByteArray units() const {
        return unitSection("a", m_a->slavePath()) + unitSection("b", m_b->slavePath());
    }
    // The default section sets tcp-port = 0; tests that pass their own section repeat it to keep
    // the TCP face off.
    void startService(const QByteArray& service = "[service]\ntcp-port = 0\n") {
        m_service.writeConfig(service + units());
        ASSERT_TRUE(m_service.start()) << m_service.errors().toStdString();
    }
    // A client of the unit, its hello answered and the unit connected.
    void connectClient(ServiceClient& client, const QByteArray& hello) {
        ASSERT_TRUE(client.connectTo(m_service.socketPath(), hello));
        // The OK answers the hello; the state line comes after it, once the unit's line is up.
        ASSERT_TRUE(client.waitFor("OK\r\n"));
        ASSERT_TRUE(client.waitFor("!STATE connected\r\n")) << client.received().toStdString();
    }

    std::unique_ptr<DevsimProcess> m_a;
    std::unique_ptr<DevsimProcess> m_b;
    OrbexdRun m_service;
};

TEST_F(ServiceOnUnits, AWritersWriteReachesTheUnitAndItsReplyEveryClient) {
    const QString auditFile = QDir(m_service.folder()).filePath(QStringLiteral("audit.log"));
    startService("[service]\ntcp-port = 0\naudit-log = " + auditFile.toUtf8() + "\n");
    // Writer and other share unit a, the second as a monitor; elsewhere is on unit b and must see
    // nothing of a's traffic.
    ServiceClient writer, other, elsewhere;
    connectClient(writer, "UNIT a\r\n");
    connectClient(other, "UNIT a monitor\n");
    connectClient(elsewhere, "UNIT b\n");
    writer.send("140h");
    // The unit's reply to the writer's write is sent to every client of unit a, the monitor
    // included.
    EXPECT_TRUE(other.waitFor("HP140\r\n")) << other.received().toStdString();
    EXPECT_TRUE(writer.waitFor("HP140\r\n"));
    EXPECT_TRUE(m_service.waitForError(" a hPos=140 confirmed=140\n"))
        << m_service.errors().toStdString();
    // The client's line shows the write as the audit's client, "uid:NAME".
    EXPECT_TRUE(m_service.errors().contains(QRegularExpression(
        QStringLiteral("\\d{4}-\\d\\d-\\d\\dT\\S+Z \\d+:\\S+ a hPos=140 confirmed=140"))));
    QFile audit(auditFile);
    ASSERT_TRUE(audit.open(QIODevice::ReadOnly));
    const QByteArray audited = audit.readAll();
    // One line only: the write is the single audited event, and the query below adds nothing.
    EXPECT_EQ(audited.count('\n'), 1);
    EXPECT_TRUE(audited.endsWith(" a hPos=140 confirmed=140\n")) << audited.toStdString();
    // The other unit's line heard nothing of it.
    elsewhere.send("h");
    // b still answers 128 for h, so the write changed a alone.
    EXPECT_TRUE(elsewhere.waitFor("HP128\r\n"));
    EXPECT_FALSE(elsewhere.received().contains("HP140"));
}

TEST_F(ServiceOnUnits, AMonitorsWriteIsRefusedAndReachesNothing) {
    startService();
    ServiceClient monitor, writer;
    connectClient(monitor, "UNIT a monitor\n");
    connectClient(writer, "UNIT a\n");
    // A monitor's write is answered with !RO and goes no further.
    monitor.send("150h");
    EXPECT_TRUE(monitor.waitFor("!RO\r\n"));
    // Forgetting the received bytes makes the next wait need a second !RO, not the first one
    // again.
    monitor.forget();
    monitor.send("QqQ\r\n"); // raw console text: refused as well
    EXPECT_TRUE(monitor.waitFor("!RO\r\n"));
    // A later write of the writer's is the marker: what the monitor sent
    // would have come back before it.
    writer.send("141h");
    EXPECT_TRUE(monitor.waitFor("HP141\r\n"));
    // Neither the writer, the service log nor the unit's answers show the refused write or the
    // refused text.
    EXPECT_FALSE(writer.received().contains("HP150"));
    EXPECT_FALSE(m_service.errors().contains(QStringLiteral("hPos=150")));
    EXPECT_FALSE(m_service.errors().contains(QStringLiteral("QqQ")));
}

TEST_F(ServiceOnUnits, AWritersRawTextReachesTheUnitAndIsLogged) {
    startService();
    ServiceClient writer;
    connectClient(writer, "UNIT a\n");
    writer.send("Qq\r\n");
    // Raw text is logged quoted, with its CR and LF escaped.
    EXPECT_TRUE(m_service.waitForError(" a raw=\"Qq\\r\\n\"\n"))
        << m_service.errors().toStdString();
}

TEST_F(ServiceOnUnits, QueriesAreAnsweredFromTheCopy) {
    startService();
    ServiceClient asking, watching;
    connectClient(asking, "UNIT a\n");
    connectClient(watching, "UNIT a\n");
    // From here watching holds only what comes to every client, so it can show what reached the
    // unit.
    watching.forget();
    asking.send("?");
    EXPECT_TRUE(asking.waitFor("DEV64\r\n"));
    asking.forget();
    asking.send("#");
    // "#" asks for every parameter, and its answers end with STBY0.
    EXPECT_TRUE(asking.waitFor("STBY0\r\n")) << asking.received().toStdString();
    // Every parameter's line; the type's may come more than once, as the
    // unit's answers to the service's own queries reach every client.
    const QByteArray others = QByteArray(asking.received()).replace("DEV64\r\n", "");
    // 58 lines besides the type's: with DEV64 that makes the 59 that each "#" asks for.
    EXPECT_EQ(others.count("\r\n"), 58);
    EXPECT_TRUE(others.startsWith("ADBG0\r\nDDBG0\r\nUNIT"));
    EXPECT_TRUE(others.contains("HP128\r\nVP128\r\n"));
    // Nothing went to the unit: its only lines after the write are the
    // service's own type queries.
    asking.send("142h");
    ASSERT_TRUE(watching.waitFor("HP142\r\n"));
    for (const QByteArray& line : watching.received().split('\n'))
        EXPECT_TRUE(line.isEmpty() || line == "DEV64\r" || line == "HP142\r") << line.toStdString();
}

TEST_F(ServiceOnUnits, AUnitGoneIsToldAndItsQueriesMeetSilence) {
    // Long enough for an answer from the copy, which comes at once.
    constexpr int QuietMs = 300;
    startService();
    ServiceClient client;
    connectClient(client, "UNIT b\n");
    // Stopping b's emulator takes its line away, which the service tells its clients as absent.
    m_b->stop();
    EXPECT_TRUE(client.waitFor("!STATE absent\r\n")) << client.received().toStdString();
    client.forget();
    client.send("?#h");
    // An answer from the copy would come at once, so an empty buffer after QuietMs means no answer
    // was given.
    pumpEvents(QuietMs);
    EXPECT_EQ(client.received(), QByteArray());
}

TEST_F(ServiceOnUnits, AClientGoneMidCommandLeavesTheOthersAndTheLineUnharmed) {
    startService();
    ServiceClient killed, writer, watching;
    connectClient(killed, "UNIT a\n");
    connectClient(writer, "UNIT a\n");
    connectClient(watching, "UNIT a\n");
    // The killed client's "13" never ends in a code; the writer's "2" and "00h" make "200h",
    // because each client's bytes are parsed apart.
    killed.send("13");
    writer.send("2");
    killed.socket().abort();
    writer.send("00h"); // the writer's own bytes around the gone client's
    EXPECT_TRUE(watching.waitFor("HP200\r\n")) << watching.received().toStdString();
    // A second write shows the line still works, and no HP13 shows that the gone client's half
    // command never reached the unit.
    writer.send("77v");
    EXPECT_TRUE(watching.waitFor("VP77\r\n"));
    EXPECT_FALSE(watching.received().contains("HP13"));
}

TEST_F(ServiceOnUnits, AClientThatReadsNothingIsDroppedAndTheOthersGoOn) {
    startService();
    ServiceClient reading;
    connectClient(reading, "UNIT a\n");
    // A plain socket that writes and never reads.
    const int deaf = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(deaf, 0);
    struct sockaddr_un address {};
    address.sun_family = AF_UNIX;
    const QByteArray path = QFile::encodeName(m_service.socketPath());
    std::memcpy(address.sun_path, path.constData(), std::size_t(path.size()));
    ASSERT_EQ(::connect(deaf, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    // Each "#" asks for 59 lines: far more than the bound and the kernel's buffers.
    const QByteArray flood = "UNIT a\n" + QByteArray(4000, '#');
    ASSERT_EQ(::write(deaf, flood.constData(), std::size_t(flood.size())), flood.size());
    EXPECT_TRUE(m_service.waitForError("dropped: it reads nothing"))
        << m_service.errors().toStdString();
    ::close(deaf);
    // The client that reads still has its write carried out after the deaf one was dropped.
    reading.send("144h");
    EXPECT_TRUE(reading.waitFor("HP144\r\n"));
}

TEST_F(ServiceOnUnits, AnotherUserIsAMonitorUnlessNamedAWriter) {
    // Switching to another user needs root, so without it the test is skipped.
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to be another user";
    startService();
    ServiceClient watching;
    connectClient(watching, "UNIT a\n");
    // With no writers line another user is a monitor: its write gets !RO.
    EXPECT_EQ(talkAsNormalUser(m_service.folder(), m_service.socketPath(), "151h", "!RO\r\n"), "");
    m_service.writeConfig("[service]\ntcp-port = 0\nwriters = root, nobody\n" + units());
    // SIGHUP rereads the config; each load logs one "orbexd: units:" line, so a count of two means
    // the reload is done.
    m_service.signal(SIGHUP);
    ASSERT_TRUE(waitFor(
        [&] { return m_service.errors().count(QStringLiteral("orbexd: units:")) == 2; }, 10000));
    EXPECT_EQ(talkAsNormalUser(m_service.folder(), m_service.socketPath(), "152h", "HP152\r\n"),
              "");
    // The log names the writer as uid:name, here 65534:nobody.
    EXPECT_TRUE(m_service.waitForError(" 65534:nobody a hPos=152 confirmed=152"))
        << m_service.errors().toStdString();
    EXPECT_FALSE(watching.received().contains("HP151"));
}

TEST_F(ServiceOnUnits, HellosAreRefusedWithTheirReason) {
    // max-clients = 1 leaves no place once first is connected, so the third hello is refused for
    // that reason.
    startService("[service]\ntcp-port = 0\nmax-clients = 1\n");
    ServiceClient first;
    connectClient(first, "UNIT a\n");
    const struct {
        QByteArray hello;
        QByteArray answer;
    } cases[] = {
        {"UNIT nope\n", "!ERR no such unit\r\n"},
        {"HELLO a\n", "!ERR bad hello\r\n"},
        {"UNIT a\n", "!ERR too many clients\r\n"},
    };
    for (const auto& c : cases) {
        ServiceClient refused;
        ASSERT_TRUE(refused.connectTo(m_service.socketPath(), c.hello));
        // Each refused client gets its one error line and then the service closes the connection.
        EXPECT_TRUE(refused.waitForClose()) << c.hello.toStdString();
        EXPECT_EQ(refused.received(), c.answer);
    }
    // The place of a client that went away is free again.
    first.socket().abort();
    // The service learns of the abort only later, so new attempts are made until one is answered
    // OK.
    EXPECT_TRUE(waitFor([&] {
        ServiceClient attempt;
        if (!attempt.connectTo(m_service.socketPath(), "UNIT a\n") || !attempt.waitFor("\r\n"))
            return false;
        return attempt.received().startsWith("OK\r\n");
    }));
}

TEST_F(ServiceOnUnits, TheTcpFaceIsLoopbackAndMonitorOnly) {
    // Listening on port 0 lets the system pick a free port, which is closed again and given to the
    // service.
    QTcpServer probe; // a free port for the face
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
    const QByteArray port = QByteArray::number(probe.serverPort());
    probe.close();
    startService("[service]\ntcp-port = " + port + "\n");
    QTcpSocket client;
    QByteArray received;
    QObject::connect(&client, &QTcpSocket::readyRead, [&] { received += client.readAll(); });
    client.connectToHost(QHostAddress::LocalHost, quint16(port.toUInt()));
    ASSERT_TRUE(client.waitForConnected(5000));
    // The hello and a write in one send: the write must be refused, since the TCP face is
    // monitor-only.
    client.write("UNIT a\n160h");
    EXPECT_TRUE(waitFor([&] { return received.contains("!RO\r\n"); }, 10000));
    EXPECT_TRUE(received.startsWith("OK\r\n!STATE "));
    EXPECT_FALSE(m_service.errors().contains(QStringLiteral("hPos=160")));
    // Another address of this machine finds no face there.
    for (const QHostAddress& address : QNetworkInterface::allAddresses()) {
        // Only non-loopback IPv4 addresses are tried; a connection to any of them must fail, as
        // the face listens on loopback alone.
        if (address.isLoopback() || address.protocol() != QAbstractSocket::IPv4Protocol)
            continue;
        QTcpSocket outside;
        outside.connectToHost(address, quint16(port.toUInt()));
        EXPECT_FALSE(outside.waitForConnected(5000)) << address.toString().toStdString();
    }
}

TEST_F(ServiceOnUnits, AMalformedLineIsReportedAndTheGoodUnitsRun) {
    m_service.writeConfig("[service]\ntcp-port = 0\nbogus\n" + units() +
                          "[unit far]\nline = /dev/orbexd-test-absent\n[unit bad_name]\n");
    ASSERT_TRUE(m_service.start());
    EXPECT_TRUE(m_service.errors().contains(m_service.configFile() +
                                            QStringLiteral(":3: \"bogus\" is not name=value")));
    EXPECT_TRUE(m_service.errors().contains(m_service.configFile() + QStringLiteral(":10: ")));
    ServiceClient good, far;
    connectClient(good, "UNIT b\n");
    // The far unit's line is absent, yet its hello is accepted and its state is reported as
    // absent.
    ASSERT_TRUE(far.connectTo(m_service.socketPath(), "UNIT far\n"));
    EXPECT_TRUE(far.waitFor("OK\r\n!STATE absent\r\n"));

    QProcess check;
    // --check reads the same config, exits with 1 and reports the same error.
    check.start(OrbexdRun::program(), {"--check", "--config", m_service.configFile()});
    ASSERT_TRUE(check.waitForFinished(10000));
    EXPECT_EQ(check.exitCode(), 1);
    EXPECT_TRUE(check.readAllStandardError().contains(":3: \"bogus\" is not name=value"));
}

TEST_F(ServiceOnUnits, HangUpAddsAndRemovesUnitsAndLeavesTheOthersAlone) {
    startService();
    ServiceClient onA, onB;
    connectClient(onA, "UNIT a\n");
    connectClient(onB, "UNIT b\n");
    DevsimProcess c;
    ASSERT_TRUE(c.start());
    onA.forget();
    // The new config keeps a, removes b and adds c, all on one SIGHUP.
    m_service.writeConfig("[service]\ntcp-port = 0\n" + unitSection("a", m_a->slavePath()) +
                          unitSection("c", c.slavePath()));
    m_service.signal(SIGHUP);
    EXPECT_TRUE(onB.waitForClose()) << "the removed unit's client stays";
    ServiceClient onC, onBAgain;
    connectClient(onC, "UNIT c\n");
    ASSERT_TRUE(onBAgain.connectTo(m_service.socketPath(), "UNIT b\n"));
    EXPECT_TRUE(onBAgain.waitFor("!ERR no such unit\r\n"));
    // a's line was not touched: no state change, and it works on.
    onA.send("143h");
    EXPECT_TRUE(onA.waitFor("HP143\r\n"));
    // No state line on a's client shows that a's line was not reopened by the reload.
    EXPECT_FALSE(onA.received().contains("!STATE")) << onA.received().toStdString();
}

TEST_F(ServiceOnUnits, TerminationClosesTheLinesAndRemovesTheSocket) {
    startService();
    ServiceClient client;
    connectClient(client, "UNIT a\n");
    // The service exits with 0, its socket file is gone and every client is closed.
    EXPECT_EQ(m_service.stop(), 0);
    EXPECT_FALSE(QFileInfo::exists(m_service.socketPath()));
    EXPECT_TRUE(client.waitForClose());
    ServiceClient none; // no one answers there any more
    EXPECT_FALSE(none.connectTo(m_service.socketPath(), "UNIT a\n"));
}

TEST(OrbexdProgram, SaysItsVersionAndHelp) {
    QProcess version;
    version.start(OrbexdRun::program(), {"--version"});
    ASSERT_TRUE(version.waitForFinished(10000));
    EXPECT_EQ(version.exitCode(), 0);
    EXPECT_TRUE(version.readAllStandardOutput().startsWith("orbexd "));
    QProcess help;
    help.start(OrbexdRun::program(), {"--help"});
    ASSERT_TRUE(help.waitForFinished(10000));
    EXPECT_TRUE(help.readAllStandardOutput().startsWith("Usage: orbexd [--system]"));
    QProcess wrong;
    wrong.start(OrbexdRun::program(), {"--frob"});
    ASSERT_TRUE(wrong.waitForFinished(10000));
    // An unknown option makes the program exit with 2.
    EXPECT_EQ(wrong.exitCode(), 2);
}

} // namespace
