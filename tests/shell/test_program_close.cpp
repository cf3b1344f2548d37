// SPDX-License-Identifier: GPL-3.0-or-later
// orbex-remote as a whole, against orbex-devsim: a termination signal, or
// the hang-up of its terminal, closes the window the orderly way, so "Orbex.ini" is written as on
// any close.
#include "DevsimProcess.h"
#include "UucpLock.h"
#include "Wait.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <csignal>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

QString remoteProgram() {
    return QDir(qEnvironmentVariable("ORBEX_BIN_DIR")).filePath(QStringLiteral("orbex-remote"));
}

// True while some process holds the port's exclusive lock, i.e. the program
// has opened it.
bool portHeld(const QString& path) {
    const int fd = ::open(path.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return false;
    const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
    ::close(fd);
    return held;
}

struct CloseCase {
    const char* name;
    int signal;
    QByteArray iniBefore; // empty: no file
    int port;             // the ORBEX_COMn that leads to the emulator
    QByteArray iniAfter;
    bool userSettings = false; // started as the desktop entry starts it
};

class ProgramClose : public ::testing::TestWithParam<CloseCase> {};

TEST_P(ProgramClose, WritesTheSettingsFile) {
    const CloseCase& c = GetParam();
    DevsimProcess devsim;
    ASSERT_TRUE(devsim.start()) << "orbex-devsim did not start";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // With --user-settings the file lives in $XDG_CONFIG_HOME/orbex-remote/,
    // a folder the program makes.
    const QString config = dir.filePath(QStringLiteral("config"));
    const QString ini = c.userSettings ? config + QStringLiteral("/orbex-remote/Orbex.ini")
                                       : dir.filePath(QStringLiteral("Orbex.ini"));
    if (!c.iniBefore.isEmpty()) {
        QFile file(ini);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.iniBefore);
    }

    QProcess remote;
    remote.setWorkingDirectory(dir.path());
    remote.setProcessChannelMode(QProcess::ForwardedChannels);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (int n = 1; n <= 10; ++n) // never a real port
        env.insert(QStringLiteral("ORBEX_COM%1").arg(n), dir.filePath(QStringLiteral("none")));
    env.insert(QStringLiteral("ORBEX_COM%1").arg(c.port), devsim.slavePath());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), config);
    remote.setProcessEnvironment(env);
    remote.start(remoteProgram(),
                 c.userSettings ? QStringList{QStringLiteral("--user-settings")} : QStringList{});
    ASSERT_TRUE(remote.waitForStarted(10000));
    EXPECT_TRUE(waitFor([&] { return portHeld(devsim.slavePath()); }, 20000))
        << "the program never opened the emulator's port";
    // Its UUCP lock, where the lock folder lets it write one, goes with it.
    const QString lock = QString::fromStdString(
        serial::UucpLock::files(devsim.slavePath().toStdString(), serial::UucpLock::DefaultFolder)
            .front());
    if (::access(serial::UucpLock::DefaultFolder, W_OK) == 0) {
        EXPECT_EQ(serial::UucpLock::holder(devsim.slavePath().toStdString()), remote.processId());
    }

    ::kill(pid_t(remote.processId()), c.signal);
    ASSERT_TRUE(remote.waitForFinished(20000));
    EXPECT_EQ(remote.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(remote.exitCode(), 0);
    QFile file(ini);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), c.iniAfter);
    EXPECT_FALSE(portHeld(devsim.slavePath()));
    EXPECT_FALSE(QFile::exists(lock));
    if (c.userSettings) {
        EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("Orbex.ini"))));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Signals, ProgramClose,
    ::testing::Values(CloseCase{"SIGTERM", SIGTERM, "", 1, "com1\r\n"},
                      CloseCase{"SIGINT", SIGINT, "com10\r\n", 10, "com10\r\n"},
                      // Its terminal closed.
                      CloseCase{"SIGHUP", SIGHUP, "com3\r\n", 3, "com3\r\n"},
                      CloseCase{"UserSettings", SIGTERM, "", 1, "com1\r\n", true}),
    [](const auto& info) { return std::string(info.param.name); });

// --version and --help are answered without a display: no platform plugin,
// no X server, no window object.
struct OptionCase {
    const char* option;
    QByteArray outputStart;
};

class ProgramOptions : public ::testing::TestWithParam<OptionCase> {};

TEST_P(ProgramOptions, AnsweredWithoutADisplay) {
    QProcess remote;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
        env.remove(QString::fromLatin1(name));
    remote.setProcessEnvironment(env);
    remote.start(remoteProgram(), {QString::fromLatin1(GetParam().option)});
    ASSERT_TRUE(remote.waitForFinished(20000));
    EXPECT_EQ(remote.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(remote.exitCode(), 0);
    EXPECT_TRUE(remote.readAllStandardOutput().startsWith(GetParam().outputStart));
}

INSTANTIATE_TEST_SUITE_P(Options, ProgramOptions,
                         ::testing::Values(OptionCase{"--version",
                                                      "ORBEX remote control 1.04.00.00\n"},
                                           OptionCase{"--help", "Usage: "}),
                         [](const auto& info) { return std::string(info.param.option + 2); });

} // namespace

namespace {

// A wrong command line is refused with status 2 before Qt looks for a
// display; Qt's own options still pass the check.
TEST(ProgramCommandLine, IsCheckedBeforeAnyDisplayIsNeeded) {
    const struct {
        QStringList arguments;
        int status;
        const char* says;
    } cases[] = {
        {{"extra-argument"}, 2, "unexpected argument \"extra-argument\""},
        {{"--bogus"}, 2, "Unknown option 'bogus'."},
        {{"--log-lines"}, 2, "Missing value after '--log-lines'."},
        {{"-platform", "offscreen", "--version"}, 0, ""},
    };
    for (const auto& test : cases) {
        QProcess program;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            env.remove(QString::fromLatin1(name));
        program.setProcessEnvironment(env);
        program.start(remoteProgram(), test.arguments);
        ASSERT_TRUE(program.waitForFinished(30000)) << qPrintable(test.arguments.join(' '));
        const QString err = QString::fromLocal8Bit(program.readAllStandardError());
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.exitCode(), test.status) << qPrintable(err);
        EXPECT_TRUE(err.startsWith(QString("orbex-remote: ") + test.says) == (test.status != 0))
            << qPrintable(err);
        EXPECT_FALSE(err.contains("display")) << qPrintable(err);
    }
}

} // namespace
