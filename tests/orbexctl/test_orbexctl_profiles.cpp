// SPDX-License-Identifier: GPL-3.0-or-later
// dump and restore through the real executable, between two emulators.
#include "OrbexctlRun.h"
#include "TempFolder.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <sys/stat.h>

namespace {

// Same helper as in the lifecycle tests: "--port" and the slave path go before the arguments.
QStringList on(const DevsimProcess& devsim, QStringList arguments) {
    return QStringList{QStringLiteral("--port"), devsim.slavePath()} + arguments;
}

// The lines a restore reads: every line that is not a comment.
QStringList settingLines(const QString& profile) {
    // Drops empty lines and lines starting with '#': "# model: x\nhPos=128\n\n" gives just
    // "hPos=128". A '#' after a leading space is kept.
    QStringList lines;
    for (const QString& line : profile.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        if (!line.startsWith(QLatin1Char('#')))
            lines << line;
    return lines;
}

class OrbexctlProfiles : public ::testing::Test {
protected:
    // Callers use the returned value as the file's path.
    QString writeFile(const QString& name, const QByteArray& text) { return dir.write(name, text); }
    TempFolder dir;
};

// Sets sixteen values on one type-65 emulator and dumps it. A dry run onto a second one must
// change nothing. A real restore must make the two dumps' setting lines equal, and a second
// restore must have nothing left to send.
TEST_F(OrbexctlProfiles, DumpThenRestoreMakesTheSecondDeviceEqualInEveryAdjustment) {
    auto source = startDevsim({"--type", "65"});
    auto target = startDevsim({"--type", "65"});
    const QStringList changed{
        "hPos=140",     "vPos=100",          "zhSiz=30",     "blackLevel=70",
        "levelofred=1", "antiflicker=5",     "overscan=1",   "formatimage=2",
        "oasp=2",       "hsmooth=1",         "rgbi=1",       "outsignal=2",
        "glkscp=200",   "alighorgenlock=10", "chgtgensig=1", "genlockwanted=1"};
    ASSERT_EQ(runOrbexctl(on(*source, QStringList{"set"} + changed)).status, 0);

    const OrbexctlRun dump = runOrbexctl(on(*source, {"dump"}));
    ASSERT_EQ(dump.status, 0) << dump.err.toStdString();
    EXPECT_TRUE(
        dump.out.startsWith("# ORBEX device settings\n# model: Orbex Delta (device type 65)\n"));
    // Counts every '=' in the whole output, header lines included. 59 matches the parameter count
    // in the JSON dump test.
    EXPECT_EQ(dump.out.count('='), 59);
    for (const QString& setting : changed)
        EXPECT_TRUE(settingLines(dump.out).contains(setting)) << setting.toStdString();
    const QString profile = writeFile("unit.profile", dump.out.toUtf8());

    // A dry run sends nothing and says what would go.
    OrbexctlRun run = runOrbexctl(on(*target, {"restore", "--dry-run", profile}));
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    // Shows the profile's value together with the device's current value (128), then the note
    // after '#'.
    EXPECT_TRUE(run.outLines().contains("hPos=140 (device: 128)  # H. Pos: 0 → 12"))
        << run.out.toStdString();
    // A dry run lists just the values that differ: the sixteen set above.
    EXPECT_EQ(run.outLines().size(), changed.size());
    // The target's hPos is still 128, so the dry run sent nothing.
    EXPECT_EQ(runOrbexctl(on(*target, {"get", "hPos"})).outLines(), QStringList({"hPos=128"}));

    run = runOrbexctl(on(*target, {"restore", profile}));
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_EQ(run.outLines().size(), changed.size()) << run.out.toStdString();

    const OrbexctlRun after = runOrbexctl(on(*target, {"dump"}));
    EXPECT_EQ(settingLines(after.out), settingLines(dump.out));
    // Only what differs is sent: a second restore has nothing to do.
    run = runOrbexctl(on(*target, {"restore", profile}));
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(run.out.isEmpty()) << run.out.toStdString();
}

// A type-64 emulator takes hPos but skips glkscp. The note on stderr gives its file line, 2, and
// exit status stays 0.
TEST_F(OrbexctlProfiles, GenlockValuesOnTheModelWithoutGenlockAreSkippedWithANote) {
    auto gamma = startDevsim({"--type", "64"});
    const QString profile = writeFile("delta.profile", "hPos=150\nglkscp=200\n");
    const OrbexctlRun run = runOrbexctl(on(*gamma, {"restore", profile}));
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_EQ(run.outLines(), QStringList({"hPos=150"}));
    EXPECT_EQ(run.err, "orbexctl: " + profile +
                           ": line 2: glkscp skipped: this model has no genlock input\n");
}

TEST_F(OrbexctlProfiles, ABadLineRefusesTheWholeProfileBeforeAnythingIsSent) {
    auto device = startDevsim();
    const QString profile = writeFile("bad.profile", "# x\nhPos=150\nvPos=300\n");
    const OrbexctlRun run = runOrbexctl(on(*device, {"restore", profile}));
    EXPECT_EQ(run.status, 2);
    EXPECT_TRUE(run.out.isEmpty());
    // A bad file is no misuse of the options: no pointer to --help.
    EXPECT_EQ(run.err, QStringLiteral("orbexctl: %1: line 3: vPos: the value \"300\" is outside 0 "
                                      "to 255\n")
                           .arg(profile));
    EXPECT_EQ(runOrbexctl(on(*device, {"get", "hPos"})).outLines(), QStringList({"hPos=128"}));
}

TEST_F(OrbexctlProfiles, AProfileWithoutSettingsSaysThereIsNothingToRestore) {
    // No emulator on this port: nothing to do needs no device.
    for (const QByteArray& text : {QByteArray(), QByteArray("# model: Orbex Gamma\n\n# x\n")}) {
        const QString profile = writeFile("empty.profile", text);
        const OrbexctlRun run = runOrbexctl({"--port", "/nonexistent/ttyX", "restore", profile});
        EXPECT_EQ(run.status, 0) << run.err.toStdString();
        EXPECT_TRUE(run.out.isEmpty());
        EXPECT_EQ(run.err, "orbexctl: " + profile + ": nothing to restore\n");
    }
}

// Through a shell: QProcess always gives the child a standard input.
OrbexctlRun runInShell(const QString& command) {
    QProcess shell;
    shell.start("/bin/sh", {"-c", command});
    OrbexctlRun run;
    if (!shell.waitForFinished(20000)) {
        shell.kill();
        shell.waitForFinished();
        ADD_FAILURE() << "did not end: " << command.toStdString();
        return run;
    }
    run.status = shell.exitCode();
    run.out = QString::fromLocal8Bit(shell.readAllStandardOutput());
    run.err = QString::fromLocal8Bit(shell.readAllStandardError());
    return run;
}

TEST_F(OrbexctlProfiles, AClosedStandardInputIsRefusedAtOnce) {
    auto device = startDevsim();
    const QString tool = orbexctlProgram() + " --port " + device->slavePath();
    // "<&-" closes file descriptor 0 in the shell before exec, so the tool starts with no standard
    // input at all.
    OrbexctlRun run = runInShell("exec " + tool + " restore - <&-");
    EXPECT_EQ(run.status, 2);
    EXPECT_TRUE(run.out.isEmpty());
    EXPECT_EQ(run.err, "orbexctl: standard input is closed\n");
    // Other commands do not need it.
    run = runInShell("exec " + tool + " get hPos <&-");
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_EQ(run.out, "hPos=128\n");
}

// A FIFO named as the profile is refused at once; "-" reads standard input.
TEST_F(OrbexctlProfiles, ReadsStandardInputForADashAndRefusesAFifoAtOnce) {
    auto device = startDevsim();
    const QString fifo = dir.filePath("fifo.profile");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // The FIFO has no writer, so opening it for reading would block. Refusing it without reading
    // is what lets this run end.
    const OrbexctlRun refused = runOrbexctl(on(*device, {"restore", fifo}), 20000);
    EXPECT_EQ(refused.status, 2);
    EXPECT_TRUE(refused.err.startsWith("orbexctl: " + fifo + ": a FIFO, not a regular file\n"))
        << refused.err.toStdString();

    QProcess process;
    startOrbexctl(process, on(*device, {"restore", "--dry-run", "-"}));
    // Standard input holds a comment and two values; with --dry-run, both are listed and neither
    // is sent.
    process.write("# by hand\nhPos=140\nformatimage=2\n");
    process.closeWriteChannel();
    ASSERT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().constData();
    EXPECT_EQ(QString::fromUtf8(process.readAllStandardOutput()).toStdString(),
              "hPos=140 (device: 128)  # H. Pos: 0 → 12\n"
              "formatimage=2 (device: 1)  # Output Standard: PAL (50 Hz) → NTSC J (59,94 Hz); on "
              "air\n");
}

// Dumps an emulator started with no type and a type-65 one into a folder, one file per port. Each
// file must then restore onto the first emulator.
TEST_F(OrbexctlProfiles, DumpIntoAFolderWritesOneProfilePerPortThatRestores) {
    auto gamma = startDevsim();
    auto delta = startDevsim({"--type", "65"});
    ASSERT_EQ(runOrbexctl(on(*delta, {"set", "hPos=140"})).status, 0);
    const OrbexctlRun run = runOrbexctl({"--port", gamma->slavePath(), "--port", delta->slavePath(),
                                         "dump", "--output-dir", dir.path()});
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    // /dev/pts/N gives pts_N.profile.
    const auto fileOf = [&](const DevsimProcess& d) {
        // mid(5) drops "/dev/" and '/' becomes '_': "/dev/pts/3" gives "pts_3.profile".
        return dir.filePath(d.slavePath().mid(5).replace('/', '_') + ".profile");
    };
    QStringList expected{gamma->slavePath() + ": written to " + fileOf(*gamma),
                         delta->slavePath() + ": written to " + fileOf(*delta)};
    QStringList lines = run.outLines();
    // Both lists are sorted, so the comparison holds whichever port is reported first.
    lines.sort();
    expected.sort();
    EXPECT_EQ(lines, expected);
    QFile deltaFile(fileOf(*delta));
    ASSERT_TRUE(deltaFile.open(QIODevice::ReadOnly));
    EXPECT_TRUE(deltaFile.readAll().startsWith(
        "# ORBEX device settings\n# model: Orbex Delta (device type 65)\n"));

    // Each file restores: onto its own device nothing differs, and the
    // delta's adjustments go onto the gamma (its genlock values skipped).
    OrbexctlRun restore = runOrbexctl(on(*gamma, {"restore", fileOf(*gamma)}));
    EXPECT_EQ(restore.status, 0) << restore.err.toStdString();
    EXPECT_TRUE(restore.out.isEmpty()) << restore.out.toStdString();
    restore = runOrbexctl(on(*gamma, {"restore", fileOf(*delta)}));
    EXPECT_EQ(restore.status, 0) << restore.err.toStdString();
    EXPECT_EQ(restore.outLines(), QStringList({"hPos=140"}));
}

TEST_F(OrbexctlProfiles, AProfileWithCarriageReturnsAloneRestoresEveryLine) {
    auto device = startDevsim();
    // Starts with the UTF-8 byte order mark and ends each line with a bare carriage return, with
    // no newline at all.
    const QString profile = writeFile("mac.profile", "\xEF\xBB\xBF# x\rhPos=150\rvPos=99\r");
    const OrbexctlRun run = runOrbexctl(on(*device, {"restore", profile}));
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_EQ(run.outLines(), QStringList({"hPos=150", "vPos=99"}));
}

TEST_F(OrbexctlProfiles, AProfileIsARegularFileOfAtMostOneMebibyteOrStandardInput) {
    // No emulator on this port: a refused file must come first.
    const QString fifo = dir.filePath("fifo");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // 1048577 bytes, one over 1024 × 1024.
    const QString large = writeFile("large.profile", QByteArray(1024 * 1024 + 1, '#'));
    // Tries a FIFO, a character device, a folder and the oversized file. Each must get status 2
    // and a message that starts with its path.
    for (const QString& path : {fifo, QStringLiteral("/dev/zero"), dir.path(), large}) {
        const OrbexctlRun run = runOrbexctl({"--port", "/nonexistent/ttyX", "restore", path});
        EXPECT_EQ(run.status, 2) << path.toStdString();
        EXPECT_TRUE(run.err.startsWith("orbexctl: " + path + ": ")) << run.err.toStdString();
    }

    auto device = startDevsim();
    QProcess restore;
    startOrbexctl(restore, on(*device, {"restore", "-"}));
    // CRLF line ends on standard input give the same two values as plain newlines.
    restore.write("hPos=150\r\nvPos=99\r\n");
    restore.closeWriteChannel();
    ASSERT_TRUE(restore.waitForFinished(30000));
    EXPECT_EQ(restore.exitCode(), 0) << restore.readAllStandardError().constData();
    EXPECT_EQ(
        QString::fromLocal8Bit(restore.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts),
        QStringList({"hPos=150", "vPos=99"}));
}

// With no --type, the emulator reports model Orbex Gamma, type 64 and firmware 1.4. The JSON lists
// 59 parameters in a fixed order.
TEST_F(OrbexctlProfiles, JsonDumpListsEveryParameterInTableOrder) {
    auto device = startDevsim();
    const OrbexctlRun run = runOrbexctl(on(*device, {"dump", "--json"}));
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    const QJsonObject doc = QJsonDocument::fromJson(run.out.toUtf8()).object();
    EXPECT_EQ(doc["model"].toString(), "Orbex Gamma");
    EXPECT_EQ(doc["deviceType"].toInt(), 64);
    EXPECT_EQ(doc["firmware"].toString(), "1.4");
    const QJsonArray parameters = doc["parameters"].toArray();
    ASSERT_EQ(parameters.size(), 59);
    // Entry 24 is hPos: key HP, value 128, marked as restored.
    EXPECT_EQ(parameters[24].toObject()["name"].toString(), "hPos");
    EXPECT_EQ(parameters[24].toObject()["key"].toString(), "HP");
    EXPECT_EQ(parameters[24].toObject()["value"].toInt(), 128);
    EXPECT_TRUE(parameters[24].toObject()["restored"].toBool());
    EXPECT_FALSE(parameters[53].toObject()["restored"].toBool()); // genlock on type 64
}

} // namespace
