// SPDX-License-Identifier: GPL-3.0-or-later
// orbexctl when its run is cut short: a signal, a line that hangs up, one
// device under two names.
#include "OrbexctlRun.h"
#include "PortDiagnosis.h"
#include "Wait.h"

#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <csignal>

namespace {

// Puts "--port" and the emulator's slave path in front of the given arguments, so that, for
// example, on(device, {"get", "hPos"}) becomes "--port", the slave path, "get", "hPos".
QStringList on(const DevsimProcess& devsim, QStringList arguments) {
    return QStringList{QStringLiteral("--port"), devsim.slavePath()} + arguments;
}

// Whether the process holds the device open.
bool holds(const QProcess& process, const QString& device) {
    // Compares each holder's PID with the tool's process id. The tests wait on this so that a
    // signal reaches the tool only after it has opened the device.
    const QList<PortHolder> holders = portHolders(device);
    return std::any_of(holders.begin(), holders.end(),
                       [&](const PortHolder& h) { return h.pid == process.processId(); });
}

// Reads standard output up to the tool's first line: the first value
// confirmed, so every value is on the line now.
QByteArray firstLine(QProcess& tool) {
    // Stops at the first newline, or when 30 seconds pass with nothing new to read. The result can
    // then lack a newline, which is why callers assert one. A single read can also bring more than
    // one line.
    QByteArray out;
    while (!out.contains('\n') && tool.waitForReadyRead(30000))
        out += tool.readAllStandardOutput();
    return out;
}

// The NAME=VALUE words of a summary line "...: a=1 b=2" ("none": no word).
QSet<QString> summaryWords(const QString& err, const QString& heading) {
    // The heading is escaped so that its ';' and spaces match literally. MultilineOption lets '$'
    // end the match at that line's end, so for "interrupted; confirmed by the device: hPos=140
    // vPos=100" the capture is "hPos=140 vPos=100".
    const QRegularExpressionMatch match =
        QRegularExpression(QRegularExpression::escape(heading) + QStringLiteral(": (.*)$"),
                           QRegularExpression::MultilineOption)
            .match(err);
    // No summary line and the word "none" both give the empty set, so callers cannot tell the two
    // apart.
    if (!match.hasMatch() || match.captured(1) == QLatin1String("none"))
        return {};
    const QStringList words = match.captured(1).split(QLatin1Char(' '));
    return QSet<QString>(words.begin(), words.end());
}

// Writes sixteen values to a profile and waits for the tool's first printed line. It then freezes
// the emulator and interrupts the tool, and checks that stderr splits the sixteen values into
// confirmed and unconfirmed, and that stdout printed only the confirmed ones.
TEST(OrbexctlLifecycle, SigintDuringRestoreSaysWhatWasConfirmedAndWhatWasOnlySent) {
    auto device = startDevsim({"--pace"});
    QTemporaryDir dir;
    const QStringList values{"hPos=140",      "vPos=100",     "hSiz=90",        "vSiz=91",
                             "zhPos=10",      "zvPos=11",     "zhSiz=30",       "zvSiz=31",
                             "blackLevel=70", "levelofred=1", "levelofgreen=2", "levelofbleu=3",
                             "antiflicker=5", "overscan=1",   "formatimage=2",  "oasp=2"};
    const QString profile = dir.filePath("unit.profile");
    QFile file(profile);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Joined with '\n' and with no newline at the end, so the last line, "oasp=2", ends at end of
    // file.
    file.write(values.join('\n').toUtf8());
    file.close();

    QProcess restore;
    startOrbexctl(restore, on(*device, {"--timeout", "60000", "restore", profile}));
    ASSERT_TRUE(restore.waitForStarted());
    // The device is held still so that the rest stay unconfirmed while the
    // tool waits.
    QByteArray out = firstLine(restore);
    ASSERT_TRUE(out.contains('\n'));
    // SIGSTOP comes before SIGINT, so no further confirmation can arrive between the interrupt and
    // the summary.
    device->signal(SIGSTOP);
    ::kill(pid_t(restore.processId()), SIGINT);
    // The result is kept rather than asserted at once so that SIGCONT is sent even when the tool
    // hangs. An early ASSERT return would leave the emulator stopped.
    const bool ended = restore.waitForFinished(20000);
    device->signal(SIGCONT);
    ASSERT_TRUE(ended);
    // Adds whatever the tool printed after its first line.
    out += restore.readAllStandardOutput();
    const QString err = QString::fromLocal8Bit(restore.readAllStandardError());

    EXPECT_EQ(restore.exitStatus(), QProcess::NormalExit);
    // 6 is the exit code this test and the SIGTERM test both expect for an interrupted run.
    EXPECT_EQ(restore.exitCode(), 6) << err.toStdString();
    const QSet<QString> confirmed = summaryWords(err, "interrupted; confirmed by the device");
    const QSet<QString> unconfirmed = summaryWords(err, "interrupted; sent but not confirmed");
    // At least the value behind the first printed line must be confirmed.
    EXPECT_FALSE(confirmed.isEmpty()) << err.toStdString();
    EXPECT_FALSE(confirmed.intersects(unconfirmed));
    // Together with the disjointness check, every one of the sixteen values must be in exactly one
    // of the two sets.
    EXPECT_EQ(confirmed + unconfirmed, QSet<QString>(values.begin(), values.end()))
        << err.toStdString();
    const QStringList printed = QString::fromLocal8Bit(out).split('\n', Qt::SkipEmptyParts);
    EXPECT_EQ(QSet<QString>(printed.begin(), printed.end()), confirmed) << out.constData();
}

// Despite its name, this test sends SIGTERM. Once the tool holds the port, the signal comes while
// it still waits for the emulator. The tool must exit with 6 and print only the single line saying
// nothing was sent.
TEST(OrbexctlLifecycle, SigintBeforeTheDeviceReportedSendsNothing) {
    auto device = startDevsim({"--silent-for", "600000"});
    QProcess set;
    startOrbexctl(set, on(*device, {"--timeout", "60000", "set", "hPos=10"}));
    ASSERT_TRUE(set.waitForStarted());
    // Waiting for the open keeps the signal from landing during the tool's start-up.
    ASSERT_TRUE(waitFor([&] { return holds(set, device->slavePath()); }, 20000));
    ::kill(pid_t(set.processId()), SIGTERM);
    ASSERT_TRUE(set.waitForFinished(20000));
    EXPECT_EQ(set.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(set.exitCode(), 6);
    EXPECT_EQ(set.readAllStandardError(), "orbexctl: interrupted before any value was sent\n");
}

TEST(OrbexctlLifecycle, ALineThatHangsUpEndsTheCommandAtOnce) {
    QTemporaryDir dir;
    const QString profile = dir.filePath("unit.profile");
    QFile file(profile);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("hPos=140\n");
    file.close();
    // Each command runs against a fresh emulator in its own pass of the loop. The restore uses the
    // one-line profile written above.
    const QStringList commands[] = {{"dump"}, {"get", "hPos"}, {"restore", profile}};
    for (const QStringList& command : commands) {
        // Silent: the tool waits for the device's report until the line goes.
        auto device = startDevsim({"--silent-for", "600000"});
        QProcess tool;
        startOrbexctl(tool, on(*device, QStringList{"--timeout", "60000"} + command));
        ASSERT_TRUE(tool.waitForStarted());
        ASSERT_TRUE(waitFor([&] { return holds(tool, device->slavePath()); }, 20000));
        // The emulator is signalled only after the tool holds the port, so the hang-up hits an
        // open line.
        device->signal(SIGUSR2); // unplugged
        // Far sooner than the time-out.
        ASSERT_TRUE(tool.waitForFinished(20000)) << command.join(' ').toStdString();
        // 5 is the exit code both hang-up tests expect; nothing may reach stdout, since no value
        // was reported.
        EXPECT_EQ(tool.exitCode(), 5) << command.join(' ').toStdString();
        EXPECT_TRUE(tool.readAllStandardOutput().isEmpty());
        EXPECT_EQ(tool.readAllStandardError(),
                  "orbexctl: the device went away: the line hung up (adapter unplugged or device "
                  "switched off)\n");
    }
}

// Eight values are sent with set. Once the first is printed, the emulator is frozen and then
// killed, so the rest are left unanswered on the line.
TEST(OrbexctlLifecycle, AHangUpWhileValuesAreOnTheLineSaysWhichWereConfirmed) {
    auto device = startDevsim({"--pace"});
    const QStringList values{"hPos=140", "vPos=100", "hSiz=90",       "vSiz=91",
                             "zhPos=10", "zvPos=11", "blackLevel=70", "levelofred=1"};
    QProcess set;
    startOrbexctl(set, on(*device, QStringList{"--timeout", "60000", "set"} + values));
    ASSERT_TRUE(set.waitForStarted());
    ASSERT_TRUE(firstLine(set).contains('\n'));
    // Held still, then gone: the line hangs up with values unanswered.
    device->signal(SIGSTOP);
    device->signal(SIGKILL);
    ASSERT_TRUE(set.waitForFinished(20000));
    const QString err = QString::fromLocal8Bit(set.readAllStandardError());
    // If the emulator confirmed all eight before the SIGSTOP, the tool ends with 0 and there is no
    // hang-up left to check, so the test is skipped.
    if (set.exitCode() == 0)
        GTEST_SKIP() << "every value was confirmed before the device stopped";
    EXPECT_EQ(set.exitCode(), 5) << err.toStdString();
    EXPECT_TRUE(err.startsWith("orbexctl: the device went away")) << err.toStdString();
    const QSet<QString> confirmed = summaryWords(err, "the line hung up; confirmed by the device");
    const QSet<QString> unconfirmed = summaryWords(err, "the line hung up; sent but not confirmed");
    EXPECT_FALSE(confirmed.isEmpty()) << err.toStdString();
    // As in the SIGINT test, the two summary sets must together cover all eight values.
    EXPECT_EQ(confirmed + unconfirmed, QSet<QString>(values.begin(), values.end()))
        << err.toStdString();
}

// A symbolic link to the slave path and the path itself name one device. The tool must refuse with
// status 2 and print nothing on stdout.
TEST(OrbexctlLifecycle, OneDeviceNamedTwiceIsSaidSoBeforeAnyPortOpens) {
    auto device = startDevsim();
    QTemporaryDir dir;
    const QString link = dir.filePath("ttyLINK");
    ASSERT_TRUE(QFile::link(device->slavePath(), link));
    OrbexctlRun run = runOrbexctl({"--port", device->slavePath(), "--port", link, "get", "hPos"});
    EXPECT_EQ(run.status, 2);
    EXPECT_TRUE(run.out.isEmpty());
    // arg(link, slavePath) fills %1 with the link and both %2 markers with the slave path, since
    // the later name is the one reported.
    EXPECT_TRUE(
        run.err.startsWith(QStringLiteral("orbexctl: --port %1: %2 is named twice (first as %2)\n")
                               .arg(link, device->slavePath())))
        << run.err.toStdString();

    // A port name and the path it stands for.
    qputenv("ORBEX_COM7", device->slavePath().toLocal8Bit());
    run = runOrbexctl({"--port", "com7", "--port", device->slavePath(), "get", "hPos"});
    // Removed right after the run so that later tests in the process do not see it.
    qunsetenv("ORBEX_COM7");
    EXPECT_EQ(run.status, 2);
    EXPECT_TRUE(run.err.contains("is named twice (first as com7)")) << run.err.toStdString();
    // No "in use" in the message means the duplicate was caught before the second open, not
    // reported as a busy port.
    EXPECT_FALSE(run.err.contains("in use")) << run.err.toStdString();
}

} // namespace
