// SPDX-License-Identifier: GPL-3.0-or-later
// The real service on three emulated units, with orbexctl and plain sockets
// as its clients: what a user of a shared unit meets, end to end.
#include "OrbexctlRun.h"
#include "OrbexdRun.h"
#include "Ser2net.h"

#include "CommandTable.h"
#include "NameValue.h"

#include <QRegularExpression>
#include <array>

namespace {

constexpr std::array<const char*, 3> UnitNames = {"a", "b", "c"};

// Units a, b and c on one service whose socket ORBEXD_SOCKET names, so that
// orbexctl finds it as a user would.
class ServiceWithClients : public ::testing::Test {
protected:
    void TearDown() override { qunsetenv("ORBEXD_SOCKET"); }

    // Starts the units (unit a with its own emulator options) and the service.
    void start(const QStringList& unitAOptions = {}) {
        startUnits(unitAOptions);
        startService();
    }
    void startUnits(const QStringList& unitAOptions = {}) {
        for (std::size_t i = 0; i < m_units.size(); ++i) {
            m_units[i] = std::make_unique<DevsimProcess>(i == 0 ? unitAOptions : QStringList());
            ASSERT_TRUE(m_units[i]->start());
        }
    }
    void startService() {
        QByteArray config = "[service]\ntcp-port = 0\n";
        for (std::size_t i = 0; i < m_units.size(); ++i)
            config += QByteArray("[unit ") + UnitNames[i] +
                      "]\nline = " + m_units[i]->slavePath().toUtf8() + "\n";
        m_service.writeConfig(config);
        ASSERT_TRUE(m_service.start()) << m_service.errors().toStdString();
        qputenv("ORBEXD_SOCKET", QFile::encodeName(m_service.socketPath()));
    }
    void connectClient(ServiceClient& client, const QByteArray& hello) {
        ASSERT_TRUE(client.connectTo(m_service.socketPath(), hello));
        ASSERT_TRUE(client.waitFor("OK\r\n"));
        // Right after the service's start the unit may not have answered yet.
        ASSERT_TRUE(client.waitFor("!STATE connected\r\n")) << client.received().toStdString();
    }
    // orbexctl on unit a through the service.
    static OrbexctlRun throughService(const QStringList& command,
                                      const QString& port = QStringLiteral("orbexd:a")) {
        return runOrbexctl(QStringList{QStringLiteral("--port"), port} + command);
    }
    // The unit's own profile, read straight on its line (the service stopped).
    QString dumpOnTheUnitsLine() {
        EXPECT_EQ(m_service.stop(), 0);
        const OrbexctlRun dump = runOrbexctl(
            {QStringLiteral("--port"), m_units[0]->slavePath(), QStringLiteral("dump")});
        EXPECT_EQ(dump.status, 0) << qPrintable(dump.err);
        return dump.out;
    }
    // The audit's write lines for unit a.
    QStringList writesAudited() {
        static const QRegularExpression write(QStringLiteral("\\S+Z \\S+ a \\S+ confirmed="));
        return m_service.errors().split(QLatin1Char('\n')).filter(write);
    }
    // The settings those lines wrote, NAME=VALUE.
    QStringList settingsWritten() {
        QStringList settings = writesAudited();
        for (QString& line : settings)
            line = line.section(QLatin1Char(' '), -2, -2);
        return settings;
    }

    std::array<std::unique_ptr<DevsimProcess>, UnitNames.size()> m_units;
    OrbexdRun m_service;
};

// A profile's lines but its date, which is the time of the dump.
QStringList withoutDate(const QString& profile) {
    QStringList lines = profile.split(QLatin1Char('\n'));
    lines.removeIf([](const QString& line) { return line.startsWith(QLatin1String("# date: ")); });
    return lines;
}

// A profile's lines, one a setting.
QStringList settingLines(const QString& profile) {
    return profile.split(QLatin1Char('\n')).filter(QRegularExpression(QStringLiteral("^\\w+=")));
}

// `orbexctl watch` on a unit, as a second client at the same time.
class Watcher {
public:
    explicit Watcher(const QString& port) {
        startOrbexctl(m_process, {QStringLiteral("--port"), port, QStringLiteral("watch")});
    }
    ~Watcher() {
        m_process.terminate();
        if (!m_process.waitForFinished(10000))
            m_process.kill();
        m_process.waitForFinished();
    }
    // Waits until `text` has been printed `times` times in all.
    bool waitFor(const QString& text, qsizetype times = 1) {
        return ::waitFor(
            [&] {
                m_out += QString::fromLocal8Bit(m_process.readAllStandardOutput());
                return m_out.count(text) >= times;
            },
            20000);
    }
    QString out() const { return m_out; }

private:
    QProcess m_process;
    QString m_out;
};

// Waits until the watcher prints what the unit answers to a query another
// client sends, again and again until it is attached.
bool waitUntilWatching(Watcher& watcher, ServiceClient& asker) {
    return waitFor(
        [&] {
            asker.send("v");
            return watcher.waitFor(QStringLiteral("VP"));
        },
        30000);
}

} // namespace

// The profile through the service is the one read straight on the unit's line.
TEST_F(ServiceWithClients, ADumpThroughTheServiceIsTheUnitsOwn) {
    start();
    const OrbexctlRun shared = throughService({QStringLiteral("dump")});
    ASSERT_EQ(shared.status, 0) << qPrintable(shared.err);
    EXPECT_EQ(shared.err, QString());
    const QString own = dumpOnTheUnitsLine();
    EXPECT_FALSE(settingLines(own).isEmpty()) << qPrintable(own);
    EXPECT_EQ(withoutDate(shared.out).join('\n'), withoutDate(own).join('\n'));
}

// The same on a line as slow as the real device's, right after the start:
// the service says "connected" only once its copy is read, so a client
// never reads values the unit has not given yet.
TEST_F(ServiceWithClients, ADumpOnASlowLineRightAfterTheStartIsTheUnitsOwn) {
    start({QStringLiteral("--pace")});
    ServiceClient monitor;
    connectClient(monitor, "UNIT a monitor\n");
    const OrbexctlRun shared = throughService({QStringLiteral("dump")});
    ASSERT_EQ(shared.status, 0) << qPrintable(shared.err);
    EXPECT_EQ(settingLines(shared.out).join('\n'), settingLines(dumpOnTheUnitsLine()).join('\n'));
}

// One client's set reaches the other clients, and it is the only write.
TEST_F(ServiceWithClients, ASetIsSeenByTheOtherClientsAndIsTheOnlyWrite) {
    start();
    const QString before = throughService({QStringLiteral("dump")}).out;
    ServiceClient monitor;
    connectClient(monitor, "UNIT a monitor\n");
    Watcher watcher(QStringLiteral("orbexd:a"));
    ASSERT_TRUE(waitUntilWatching(watcher, monitor)) << qPrintable(watcher.out());

    const OrbexctlRun set = throughService({QStringLiteral("set"), QStringLiteral("hPos=140")});
    ASSERT_EQ(set.status, 0) << qPrintable(set.err);
    EXPECT_TRUE(watcher.waitFor(QStringLiteral(" HP140"))) << qPrintable(watcher.out());
    EXPECT_TRUE(monitor.waitFor("HP140\r\n")) << monitor.received().toStdString();
    const QStringList writes = writesAudited();
    ASSERT_EQ(writes.size(), 1) << m_service.errors().toStdString();
    EXPECT_TRUE(writes[0].endsWith(QStringLiteral(" a hPos=140 confirmed=140")));

    QStringList expected = settingLines(before);
    expected.replaceInStrings(QRegularExpression(QStringLiteral("^hPos=\\d+$")),
                              QStringLiteral("hPos=140"));
    EXPECT_EQ(settingLines(dumpOnTheUnitsLine()).join('\n'), expected.join('\n'));
}

TEST_F(ServiceWithClients, AMonitorsSetFailsAndNothingReachesTheUnit) {
    start();
    const QString before = throughService({QStringLiteral("dump")}).out;
    const OrbexctlRun set = throughService({QStringLiteral("set"), QStringLiteral("hPos=12")},
                                           QStringLiteral("orbexd:a?monitor"));
    EXPECT_EQ(set.status, 8) << qPrintable(set.err);
    EXPECT_TRUE(set.err.startsWith(
        QStringLiteral("orbexctl: The orbexd service refused the write: unit a is read-only")))
        << qPrintable(set.err);
    EXPECT_TRUE(writesAudited().isEmpty()) << m_service.errors().toStdString();
    EXPECT_EQ(settingLines(dumpOnTheUnitsLine()), settingLines(before));
}

// A change made on the unit's own front panel reaches every client of it.
TEST_F(ServiceWithClients, TheFrontPanelReachesEveryClient) {
    start({QStringLiteral("--front-panel"), QStringLiteral("0:vPos=77,0:hPos=151")});
    ServiceClient writer, monitor, elsewhere;
    connectClient(writer, "UNIT a\n");
    connectClient(monitor, "UNIT a monitor\n");
    connectClient(elsewhere, "UNIT b\n");
    Watcher watcher(QStringLiteral("orbexd:a?monitor"));
    ASSERT_TRUE(waitUntilWatching(watcher, writer)) << qPrintable(watcher.out());
    writer.forget();
    monitor.forget();

    // The unit played the steps once at its start, before any client.
    const qsizetype printed = watcher.out().count(QStringLiteral(" HP151"));
    m_units[0]->signal(SIGRTMIN);
    EXPECT_TRUE(watcher.waitFor(QStringLiteral(" HP151"), printed + 1))
        << qPrintable(watcher.out());
    for (ServiceClient* client : {&writer, &monitor})
        EXPECT_TRUE(client->waitFor("VP77\r\nHP151\r\n")) << client->received().toStdString();
    // The other unit's clients hear nothing of it; a later answer of their
    // own unit is the marker.
    elsewhere.send("h");
    EXPECT_TRUE(elsewhere.waitFor("HP128\r\n"));
    EXPECT_FALSE(elsewhere.received().contains("HP151"));
    EXPECT_TRUE(writesAudited().isEmpty()) << m_service.errors().toStdString();
}

// orbexctl killed while it restores a profile: the other clients stay, the
// unit got whole commands only, and the next set works.
TEST_F(ServiceWithClients, AClientKilledMidRestoreLeavesTheOthersAndTheLineUnharmed) {
    startUnits({QStringLiteral("--pace-ms"), QStringLiteral("3")});
    const OrbexctlRun own =
        runOrbexctl({QStringLiteral("--port"), m_units[0]->slavePath(), QStringLiteral("dump")});
    ASSERT_EQ(own.status, 0) << qPrintable(own.err);
    QStringList profile = settingLines(own.out);
    ASSERT_GT(profile.size(), 20);
    startService();
    // The restore plans against the service's copy: wait until it holds the unit's values.
    ASSERT_TRUE(waitFor(
        [&] { return settingLines(throughService({QStringLiteral("dump")}).out) == profile; },
        60000));
    // Every setting one step away, so that each one is a write.
    for (QString& line : profile) {
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        bool number = false;
        const int value = line.mid(equals + 1).toInt(&number);
        if (number)
            line = line.left(equals + 1) + QString::number(value > 0 ? value - 1 : 1);
    }
    const QString profileFile = QDir(m_service.folder()).filePath(QStringLiteral("profile.txt"));
    {
        QFile file(profileFile);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(profile.join(QLatin1Char('\n')).toUtf8() + '\n');
    }
    ServiceClient other, monitor;
    connectClient(other, "UNIT a\n");
    connectClient(monitor, "UNIT a monitor\n");

    QProcess restore;
    startOrbexctl(restore, {QStringLiteral("--port"), QStringLiteral("orbexd:a"),
                            QStringLiteral("restore"), profileFile});
    ASSERT_TRUE(waitFor([&] { return writesAudited().size() >= 2; }, 60000))
        << m_service.errors().toStdString();
    restore.kill();
    ASSERT_TRUE(restore.waitForFinished(10000));
    EXPECT_EQ(restore.exitStatus(), QProcess::CrashExit) << "the restore ended before the kill";
    // Its first write's answer has come: nothing of it is left to mistake
    // for the answer to the next client's set.
    ASSERT_TRUE(monitor.waitFor("HP127\r\n")) << monitor.received().toStdString();

    const OrbexctlRun set = throughService({QStringLiteral("set"), QStringLiteral("hPos=140")});
    EXPECT_EQ(set.status, 0) << qPrintable(set.err);
    for (ServiceClient* client : {&other, &monitor}) {
        EXPECT_TRUE(client->waitFor("HP140\r\n")) << client->received().toStdString();
        EXPECT_EQ(client->socket().state(), QLocalSocket::ConnectedState);
    }
    // The killed client's writes, all before the set: each a whole setting
    // of the profile, which the unit answered.
    QStringList written = settingsWritten();
    ASSERT_FALSE(written.isEmpty());
    EXPECT_EQ(written.takeLast(), QStringLiteral("hPos=140"));
    for (const QString& setting : written) {
        ASSERT_TRUE(profile.contains(setting)) << qPrintable(setting);
        const NameValue::Pair pair = NameValue::read(setting, CommandTable::findParameter);
        EXPECT_TRUE(monitor.waitFor(CommandTable::replyKey(pair.index) +
                                    QByteArray::number(pair.value) + "\r\n"))
            << qPrintable(setting) << monitor.received().toStdString();
    }
    EXPECT_FALSE(m_service.errors().contains(QStringLiteral(" raw=")))
        << m_service.errors().toStdString();

    // The unit holds the written settings and its own values for the rest.
    QStringList expected = settingLines(own.out);
    for (QString& line : expected)
        for (const QString& setting : written + QStringList{QStringLiteral("hPos=140")})
            if (line.section(QLatin1Char('='), 0, 0) == setting.section(QLatin1Char('='), 0, 0))
                line = setting;
    EXPECT_EQ(settingLines(dumpOnTheUnitsLine()).join('\n'), expected.join('\n'));
}

// A unit behind ser2net: the service holds it across a restart of the server,
// and its clients hear it go and come back.
TEST(ServiceOnSer2net, HoldsTheUnitAcrossARestartOfTheServer) {
    if (Ser2net::program().isEmpty())
        GTEST_SKIP() << "ser2net is not installed (apt-get install ser2net)";
    DevsimProcess unit;
    ASSERT_TRUE(unit.start());
    Ser2net ser2net;
    const int number = ser2net.add(QStringLiteral("telnet(rfc2217)"), unit.slavePath());
    ASSERT_TRUE(ser2net.start());
    const QString line = ser2net.name(number);
    OrbexdRun service;
    service.writeConfig("[service]\ntcp-port = 0\n[unit r]\nline = " + line.toUtf8() + "\n");
    ASSERT_TRUE(service.start()) << service.errors().toStdString();
    qputenv("ORBEXD_SOCKET", QFile::encodeName(service.socketPath()));
    ServiceClient monitor;
    ASSERT_TRUE(monitor.connectTo(service.socketPath(), "UNIT r monitor\n"));
    // The service may still be connecting: another state until then.
    ASSERT_TRUE(monitor.waitFor("!STATE connected\r\n", 30000)) << monitor.received().toStdString();
    // The service says "connected" once its copy is read, so the unit's
    // first reply to a set is the set's own.
    const auto setHPos = [](const char* value) {
        const OrbexctlRun run =
            runOrbexctl({QStringLiteral("--port"), QStringLiteral("orbexd:r"),
                         QStringLiteral("set"), QStringLiteral("hPos=") + QLatin1String(value)});
        EXPECT_EQ(run.status, 0) << qPrintable(run.err);
        return run.status == 0;
    };
    EXPECT_TRUE(setHPos("140"));
    EXPECT_TRUE(monitor.waitFor("HP140\r\n")) << monitor.received().toStdString();

    monitor.forget();
    ser2net.stop();
    EXPECT_TRUE(monitor.waitFor("!STATE ", 30000)) << service.errors().toStdString();
    EXPECT_FALSE(monitor.received().contains("!STATE connected"));
    ASSERT_TRUE(ser2net.start());
    EXPECT_TRUE(monitor.waitFor("!STATE connected\r\n", 30000)) << monitor.received().toStdString();
    EXPECT_TRUE(setHPos("141"));
    EXPECT_TRUE(monitor.waitFor("HP141\r\n")) << monitor.received().toStdString();
    EXPECT_EQ(monitor.socket().state(), QLocalSocket::ConnectedState);
    qunsetenv("ORBEXD_SOCKET");
}
