// SPDX-License-Identifier: GPL-3.0-or-later
// orbexctl on a unit shared by the orbexd service, with a relay of the test's
// own in the service's place and the emulator as the unit.
#include "CommandTable.h"
#include "OrbexctlRun.h"
#include "ServiceRelay.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

constexpr const char* Welcome = "OK\r\n!STATE connected\r\n";

// A relay on a socket that ORBEXD_SOCKET names, in front of a listening emulator.
class ServiceFixture : public ::testing::Test {
protected:
    // Starts the emulator listening on loopback port 0, so the system picks a free port. It then
    // sets ORBEXD_SOCKET to a path in the test's own folder. startOrbexctl copies the process
    // environment, so each orbexctl child started afterwards looks for the service there.
    void SetUp() override {
        m_devsim = startDevsim({"--listen", "127.0.0.1:0"});
        qputenv("ORBEXD_SOCKET", QFile::encodeName(socket()));
    }
    // Clears the variable so that the tests after this one, which use no fixture, see no service
    // socket.
    void TearDown() override { qunsetenv("ORBEXD_SOCKET"); }
    // The socket lives inside the temporary folder, so each test gets its own path, and the path
    // goes away with the folder.
    QString socket() const { return m_dir.filePath("orbexd.sock"); }
    int devsimPort() const { return m_devsim->slavePath().section(':', -1).toInt(); }

    QTemporaryDir m_dir;
    std::unique_ptr<DevsimProcess> m_devsim;
};

} // namespace

TEST_F(ServiceFixture, AWritersLineDumpsAndSetsAsTheUnitItself) {
    // The relay must exist before orbexctl runs, and it lives through both commands. Each run
    // greets it on its own, so it records one hello per run.
    const ServiceRelay service(socket(), devsimPort(), Welcome);
    const OrbexctlRun dump = runOrbexctl({"--port", "orbexd:rack-3", "dump"});
    ASSERT_EQ(dump.status, 0) << qPrintable(dump.err);
    // Counts lines of the form name= with an optional "# " in front. A dump should give one such
    // line per parameter, whether or not the line is commented out.
    EXPECT_EQ(dump.outLines().filter(QRegularExpression("^(# )?\\w+=")).size(),
              CommandTable::ParameterCount)
        << qPrintable(dump.out);
    EXPECT_EQ(dump.err, QString());
    const OrbexctlRun set = runOrbexctl({"--port", "orbexd:rack-3", "set", "hPos=77"});
    EXPECT_EQ(set.status, 0) << qPrintable(set.err);
    // Two runs give two greetings. The port name has no suffix, so neither greeting asks for
    // monitor access.
    EXPECT_EQ(service.hellos(), QStringList({"UNIT rack-3\r\n", "UNIT rack-3\r\n"}));
}

// A monitor's write reaches nothing: the command fails at once with status 8.
TEST_F(ServiceFixture, ASetThroughAMonitorLineFailsAndNothingReachesTheUnit) {
    const ServiceRelay service(socket(), devsimPort(), Welcome);
    // With the "?monitor" suffix, the greeting carries " monitor" (checked below) and the unit is
    // read-only.
    const OrbexctlRun set = runOrbexctl({"--port", "orbexd:rack-3?monitor", "set", "hPos=12"});
    EXPECT_EQ(set.status, 8) << qPrintable(set.err);
    EXPECT_TRUE(set.err.startsWith("orbexctl: The orbexd service refused the write: unit rack-3 "
                                   "is read-only"))
        << qPrintable(set.err);
    // A read through the same monitor line still works and shows that the refused value 12 never
    // arrived.
    const OrbexctlRun get = runOrbexctl({"--port", "orbexd:rack-3?monitor", "get", "hPos"});
    ASSERT_EQ(get.status, 0) << qPrintable(get.err);
    EXPECT_FALSE(get.outLines().contains("hPos=12")) << qPrintable(get.out);
    EXPECT_EQ(service.hellos().last(), "UNIT rack-3 monitor\r\n");
}

TEST_F(ServiceFixture, ARefusedUnitCannotBeOpenedWithTheServicesReason) {
    // The relay answers the greeting with an error line in place of OK, and the tool must pass
    // that reason on.
    const ServiceRelay service(socket(), devsimPort(), "!ERR no such unit\r\n");
    const OrbexctlRun info = runOrbexctl({"--port", "orbexd:nope", "info"});
    EXPECT_EQ(info.status, 3) << qPrintable(info.err);
    // The service's reason and the open failure together make exactly one line.
    EXPECT_EQ(info.err.count('\n'), 1) << qPrintable(info.err);
    EXPECT_TRUE(info.err.startsWith("orbexctl: cannot open orbexd:nope: The orbexd service "
                                    "refused unit nope: no such unit"))
        << qPrintable(info.err);
}

// The service's word on the unit comes before the time-out's.
TEST_F(ServiceFixture, AnAbsentUnitIsToldThenNoDeviceAnswers) {
    // The relay gets port 0 in place of the emulator's, and its welcome reports the unit absent.
    // The short time-out keeps the wait near one second.
    const ServiceRelay service(socket(), 0, "OK\r\n!STATE absent\r\n");
    const OrbexctlRun get =
        runOrbexctl({"--port", "orbexd:rack-3", "--timeout", "1000", "get", "hPos"});
    EXPECT_EQ(get.status, 4) << qPrintable(get.err);
    // SkipEmptyParts drops the empty piece after the final newline, so two lines means exactly the
    // service's notice and then the time-out.
    const QStringList lines = get.err.split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2) << qPrintable(get.err);
    EXPECT_EQ(lines[0],
              "orbexctl: The orbexd service waits for unit rack-3: its port is not there.");
    EXPECT_TRUE(lines[1].contains("no device answered")) << qPrintable(lines[1]);
}

// A unit the service loses while a command runs is a device gone (5), as a
// line that hangs up.
TEST_F(ServiceFixture, AUnitLostWhileASetRunsEndsItAsADeviceGone) {
    // Besides the welcome, the relay is given a lost-state notice. The tool must report it as a
    // gone device with status 5.
    const ServiceRelay service(socket(), devsimPort(), Welcome, "!STATE lost\r\n");
    const OrbexctlRun set = runOrbexctl({"--port", "orbexd:rack-3", "set", "hPos=5"});
    EXPECT_EQ(set.status, 5) << qPrintable(set.err);
    EXPECT_TRUE(set.err.startsWith(
        "orbexctl: The orbexd service lost unit rack-3: its device stopped answering.\n"))
        << qPrintable(set.err);
}

// Uses no fixture, so ORBEXD_SOCKET is unset. A service name with a host and port is refused as a
// usage error that points to an ssh -L tunnel. A unit name with an underscore is refused the same
// way.
TEST(ServiceNamesInOrbexctl, AServiceOnAnotherMachineIsAUsageError) {
    const OrbexctlRun info = runOrbexctl({"--port", "orbexd://10.0.0.5:7412/rack-3", "info"});
    EXPECT_EQ(info.status, 2) << qPrintable(info.err);
    EXPECT_TRUE(info.err.contains("ssh -L")) << qPrintable(info.err);
    const OrbexctlRun bad = runOrbexctl({"--port", "orbexd:rack_3", "info"});
    EXPECT_EQ(bad.status, 2) << qPrintable(bad.err);
}
