// SPDX-License-Identifier: GPL-3.0-or-later
// The driver and orbexctl through Debian's ser2net, bridging to the emulator.
#include "ComPort.h"
#include "DevsimProcess.h"
#include "Loopback.h"
#include "Orbex_d.h"
#include "OrbexctlRun.h"
#include "Ser2net.h"
#include "UucpLock.h"
#include "Wait.h"

#include <QRegularExpression>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <memory>
#include <termios.h>

namespace {

class WithSer2net : public ::testing::Test {
protected:
    void SetUp() override {
        if (Ser2net::program().isEmpty())
            GTEST_SKIP() << "ser2net is not installed (apt-get install ser2net)";
    }

    // A new emulator and a line to it; returns the line's number for ser2net.name().
    int line(const QString& accepter, const QString& settings = QStringLiteral("9600n81")) {
        devsims.push_back(std::make_unique<DevsimProcess>());
        EXPECT_TRUE(devsims.back()->start());
        return ser2net.add(accepter, devsims.back()->slavePath(), settings);
    }

    // The driver on the port name, with every parameter reported.
    bool reportsAll(TOrbex& driver, const QString& name) {
        std::vector<bool> seen(CommandTable::ParameterCount, false);
        for (int i = 0; i < CommandTable::ParameterCount; ++i)
            driver.changeEvent(i) = [&seen, i](QObject*, int) { seen[std::size_t(i)] = true; };
        driver.setPortName(name);
        const bool all = waitFor(
            [&] { return std::all_of(seen.begin(), seen.end(), [](bool s) { return s; }); }, 15000);
        for (int i = 0; i < CommandTable::ParameterCount; ++i)
            driver.changeEvent(i) = nullptr;
        return all;
    }

    std::vector<std::unique_ptr<DevsimProcess>> devsims;
    Ser2net ser2net;
};

TEST_F(WithSer2net, BothSchemesBringEveryValueAndRfc2217SetsTheLineTo9600_8N1) {
    const int rawLine = line("tcp");
    const int rfc2217Line = line("telnet(rfc2217)", "19200e72");
    ASSERT_TRUE(ser2net.start()) << qPrintable(ser2net.log());
    const QString raw = ser2net.name(rawLine);
    const QString rfc2217 = ser2net.name(rfc2217Line);

    for (const QString& name : {raw, rfc2217}) {
        TOrbex driver;
        ASSERT_TRUE(reportsAll(driver, name)) << qPrintable(name) << qPrintable(ser2net.log());
        EXPECT_EQ(driver.PortName(), name);
        EXPECT_EQ(driver.portKeeper().state(), PortKeeper::State::Open);
        EXPECT_EQ(driver.deviceType(), 64u);
        EXPECT_EQ(driver.hPos(), 128u);
        driver.set_hPos(140);
        ASSERT_TRUE(waitFor([&] { return driver.hPos() == 140; })) << qPrintable(name);

        if (name != rfc2217)
            continue;
        // ser2net was told 19200 7E2; the program asked for 9600 8N1.
        const int fd = ::open(devsims[1]->slavePath().toLocal8Bit().constData(),
                              O_RDONLY | O_NOCTTY | O_NONBLOCK);
        ASSERT_GE(fd, 0);
        termios tio{};
        ASSERT_EQ(::tcgetattr(fd, &tio), 0);
        ::close(fd);
        EXPECT_EQ(cfgetospeed(&tio), speed_t(B9600));
        EXPECT_EQ(tio.c_cflag & CSIZE, tcflag_t(CS8));
        EXPECT_EQ(tio.c_cflag & (PARENB | CSTOPB | CRTSCTS), tcflag_t(0));
    }
}

TEST_F(WithSer2net, ASecondUserHearsTheServersRefusalAndARestartedServerIsFoundAgain) {
    const int number = line("telnet(rfc2217)");
    ASSERT_TRUE(ser2net.start());
    const QString name = ser2net.name(number);
    TOrbex driver;
    ASSERT_TRUE(reportsAll(driver, name));

    TComPort second;
    second.setPort(name);
    second.Open();
    ASSERT_TRUE(waitFor([&] { return second.lineGone(); }, 10000));
    EXPECT_TRUE(second.lineProblem().contains("refused the connection: \"Port already in use\""))
        << qPrintable(second.lineProblem());

    ser2net.stop();
    ASSERT_TRUE(waitFor([&] { return driver.portKeeper().state() == PortKeeper::State::Waiting; }));
    EXPECT_TRUE(waitFor([&] { return driver.deviceType() == 0; }, 10000));
    ASSERT_TRUE(ser2net.start());
    EXPECT_TRUE(waitFor([&] { return driver.deviceType() == 64; }, 10000));
    EXPECT_EQ(driver.portKeeper().state(), PortKeeper::State::Open);
}

// ser2net takes the tty when a client connects; orbexctl on the same tty must
// not talk into that session. Where ser2net writes a UUCP lock (gensio built
// with UUCP locking) the tty is refused with ser2net's name.
TEST_F(WithSer2net, TheTtyOfALiveSessionIsRefusedToOrbexctlWhereSer2netLocksIt) {
    const int tcp = line("tcp");
    ASSERT_TRUE(ser2net.start());
    TOrbex driver;
    ASSERT_TRUE(reportsAll(driver, ser2net.name(tcp)));
    const QString tty = devsims.back()->slavePath();
    if (serial::UucpLock::holder(tty.toStdString()) == 0)
        GTEST_SKIP() << "this ser2net writes no UUCP lock for " << qPrintable(tty)
                     << " (Debian 12's is built without UUCP locking): nothing to honour";

    const OrbexctlRun run = runOrbexctl({"--port", tty, "get", "hPos"});
    EXPECT_EQ(run.status, 3);
    EXPECT_EQ(run.err.count('\n'), 1) << qPrintable(run.err);
    EXPECT_TRUE(QRegularExpression("is in use by ser2net \\(PID \\d+\\)\\.$")
                    .match(run.err.trimmed())
                    .hasMatch())
        << qPrintable(run.err);
    driver.set_hPos(140);
    EXPECT_TRUE(waitFor([&] { return driver.hPos() == 140; }));
}

TEST_F(WithSer2net, OrbexctlDumpsAndRestoresSeveralNetworkPortsAtOnce) {
    for (int i = 0; i < 4; ++i)
        line(i % 2 ? "tcp" : "telnet(rfc2217)");
    ASSERT_TRUE(ser2net.start());
    QStringList names;
    for (int i = 0; i < 4; ++i)
        names << ser2net.name(i);
    QStringList ports;
    for (const QString& name : names)
        ports << "--port" << name;

    // A dump ends well only once every port reported all its values.
    const OrbexctlRun dump = runOrbexctl(ports + QStringList{"dump"});
    ASSERT_EQ(dump.status, 0) << qPrintable(dump.err);
    QByteArray profile;
    for (const QString& name : names) {
        const QString prefix = name + ": ";
        QStringList lines =
            dump.outLines().filter(QRegularExpression("^" + QRegularExpression::escape(prefix)));
        ASSERT_FALSE(lines.isEmpty()) << qPrintable(name);
        if (profile.isEmpty())
            for (const QString& l : lines)
                profile += l.mid(prefix.size()).toUtf8() + '\n';
    }
    QTemporaryDir dir;
    QFile file(dir.filePath("unit.profile"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(profile);
    file.close();

    const OrbexctlRun set = runOrbexctl(ports + QStringList{"set", "hPos=77"});
    ASSERT_EQ(set.status, 0) << qPrintable(set.err);
    const OrbexctlRun restore = runOrbexctl(ports + QStringList{"restore", file.fileName()});
    ASSERT_EQ(restore.status, 0) << qPrintable(restore.err);
    const OrbexctlRun again = runOrbexctl(ports + QStringList{"get", "hPos"});
    ASSERT_EQ(again.status, 0) << qPrintable(again.err);
    for (const QString& name : names)
        EXPECT_TRUE(again.outLines().contains(name + ": hPos=128")) << qPrintable(again.out);
}

// The name's surrounding blanks (as pasted) are not part of it.
TEST(NetworkOrbexctl, ANetworkPortThatFailsEndsWithThePortError) {
    int port = 0;
    const int deaf = bindLoopback(port, 0); // bound, not listening: nothing listens there
    const QString name = QStringLiteral("tcp://127.0.0.1:%1").arg(port);
    const OrbexctlRun run = runOrbexctl({"--port", " " + name + "\t", "info"});
    ::close(deaf);
    EXPECT_EQ(run.status, 3) << qPrintable(run.err);
    EXPECT_TRUE(run.err.startsWith("orbexctl: cannot open " + name + ": Connection refused by"))
        << qPrintable(run.err);
    EXPECT_LT(run.elapsedMs, 5000);
}

// The reply time-out counts from the connection: a short one does not cut the
// connect limit, so a server that never answers the COM port control is told
// as such, once, as a port that cannot be opened.
TEST(NetworkOrbexctl, AShortTimeOutLeavesTheConnectLimitItsFiveSeconds) {
    int port = 0;
    const int silent = bindLoopback(port, 4); // connects, never says a word
    const OrbexctlRun run = runOrbexctl(
        {"--port", QStringLiteral("rfc2217://127.0.0.1:%1").arg(port), "--timeout", "500", "info"});
    ::close(silent);
    EXPECT_EQ(run.status, 3) << qPrintable(run.err);
    EXPECT_TRUE(run.err.contains("did not answer the COM port control (RFC 2217) within 5 s"))
        << qPrintable(run.err);
    EXPECT_EQ(run.err.count('\n'), 1) << qPrintable(run.err);
    EXPECT_GE(run.elapsedMs, 4500);
}

} // namespace
