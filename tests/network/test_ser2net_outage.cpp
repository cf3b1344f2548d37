// SPDX-License-Identifier: GPL-3.0-or-later
// A long network outage between the program and ser2net, configured as the
// README advises: ser2net runs in a network namespace of its own, reached
// over a veth pair, and taking the pair's near end down is a pulled cable.
// Needs root (ip netns); skipped with a message where it is not permitted.
#include "DevsimProcess.h"
#include "Orbex_d.h"
#include "Ser2net.h"
#include "Wait.h"

#include <QElapsedTimer>
#include <QProcess>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

// What the README's ser2net example gives each connection.
const QString ReadmeSessionOptions = QStringLiteral("  timeout: 60\n"
                                                    "  options:\n"
                                                    "    kickolduser: true\n");

// A network namespace joined to this one by a veth pair; removed with the
// object. Names and the /30 network come from the test's PID, so that runs
// side by side do not meet.
class NetworkNamespace {
public:
    NetworkNamespace()
        : m_name(QStringLiteral("orbex%1").arg(::getpid())),
          m_near(QStringLiteral("orbx%1n").arg(::getpid())),
          m_far(QStringLiteral("orbx%1f").arg(::getpid())),
          m_network(QStringLiteral("10.231.%1.").arg(::getpid() % 250 + 1)) {}
    ~NetworkNamespace() {
        if (m_created) {
            run({"ip", "link", "del", m_near});
            run({"ip", "netns", "del", m_name});
        }
    }
    NetworkNamespace(const NetworkNamespace&) = delete;
    NetworkNamespace& operator=(const NetworkNamespace&) = delete;

    // Empty when the namespace and its link are up, else what failed.
    QString create() {
        if (QString failed = run({"ip", "netns", "add", m_name}); !failed.isEmpty())
            return failed;
        m_created = true;
        const QStringList inside = launcher();
        for (const QStringList& command :
             {QStringList{"ip", "link", "add", m_near, "type", "veth", "peer", "name", m_far},
              QStringList{"ip", "link", "set", m_far, "netns", m_name},
              QStringList{"ip", "addr", "add", m_network + "1/30", "dev", m_near},
              inside + QStringList{"ip", "addr", "add", farAddress() + "/30", "dev", m_far},
              inside + QStringList{"ip", "link", "set", "lo", "up"},
              inside + QStringList{"ip", "link", "set", m_far, "up"},
              QStringList{"ip", "link", "set", m_near, "up"}})
            if (QString failed = run(command); !failed.isEmpty())
                return failed;
        return {};
    }

    QString farAddress() const { return m_network + '2'; }
    // Runs a program inside the namespace.
    QStringList launcher() const { return {"ip", "netns", "exec", m_name}; }
    // The near end of the link, as a cable plugged or pulled.
    bool setLink(bool up) const {
        return run({"ip", "link", "set", m_near, up ? "up" : "down"}).isEmpty();
    }

private:
    // Empty when the command ended well, else the command and what it said.
    static QString run(const QStringList& command) {
        QProcess process;
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(command.first(), command.mid(1));
        if (process.waitForFinished(10000) && process.exitStatus() == QProcess::NormalExit &&
            process.exitCode() == 0)
            return {};
        return command.join(' ') + ": " +
               (process.error() == QProcess::FailedToStart
                    ? process.errorString()
                    : QString::fromLocal8Bit(process.readAll()).trimmed());
    }

    QString m_name, m_near, m_far, m_network;
    bool m_created = false;
};

TEST(Ser2netOutage, TheUnitIsBackWithinTwoSecondsOfTheLinkAfterThirtySecondsDown) {
    if (Ser2net::program().isEmpty())
        GTEST_SKIP() << "ser2net is not installed (apt-get install ser2net)";
    NetworkNamespace net;
    if (const QString failed = net.create(); !failed.isEmpty())
        GTEST_SKIP() << "no network namespace here (ip netns needs root): " << failed.toStdString();
    DevsimProcess devsim;
    ASSERT_TRUE(devsim.start());
    Ser2net ser2net({net.farAddress(), net.launcher(), ReadmeSessionOptions});
    const int line = ser2net.add("telnet(rfc2217)", devsim.slavePath());
    ASSERT_TRUE(ser2net.start()) << qPrintable(ser2net.log());
    const QString name = ser2net.name(line);

    TOrbex driver;
    driver.setPortName(name);
    ASSERT_TRUE(waitFor([&] { return driver.deviceType() == 64; }, 15000))
        << qPrintable(ser2net.log());

    ASSERT_TRUE(net.setLink(false));
    QElapsedTimer outage;
    outage.start();
    // The watchdog gives the unit up; the line itself goes after the 10 s
    // limit on unacknowledged data, while ser2net keeps its dead session.
    EXPECT_TRUE(waitFor([&] { return driver.deviceType() == 0; }, 10000));
    waitFor([&] { return outage.elapsed() >= 30000; }, 40000); // the outage itself
    EXPECT_EQ(driver.deviceType(), 0u);

    ASSERT_TRUE(net.setLink(true));
    QElapsedTimer back;
    back.start();
    ASSERT_TRUE(waitFor([&] { return driver.deviceType() == 64; }, 20000))
        << qPrintable(driver.portKeeper().problem()) << qPrintable(ser2net.log());
    ::testing::Test::RecordProperty("backAfterLinkMs", int(back.elapsed()));
    EXPECT_LE(back.elapsed(), 2000);
    EXPECT_EQ(driver.portKeeper().state(), PortKeeper::State::Open);
}

} // namespace
