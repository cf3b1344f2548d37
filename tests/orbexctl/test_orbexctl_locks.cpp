// SPDX-License-Identifier: GPL-3.0-or-later
// orbexctl and the UUCP lock files of the system's lock folder, as other
// serial programs write them.
#include "OrbexctlRun.h"
#include "Pty.h"
#include "UucpLock.h"
#include "Wait.h"

#include <QFile>
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The first of the lock paths UucpLock::files gives for the device in the default folder. Tests
// place and check only that one.
QString lockFile(const QString& device) {
    return QString::fromStdString(
        serial::UucpLock::files(device.toStdString(), serial::UucpLock::DefaultFolder).front());
}

// The PID right-justified in ten characters plus a newline: 4242 gives "      4242\n", 11 bytes.
QByteArray classic(qint64 pid) {
    return QByteArray::number(pid).rightJustified(10, ' ') + '\n';
}

// An unreadable or missing file gives an empty array, so a removed lock compares equal to empty
// content.
QByteArray contentOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class SystemLockFolder : public ::testing::Test {
protected:
    void SetUp() override {
        // Skips, rather than fails, where the test cannot write into the system lock folder.
        if (::access(serial::UucpLock::DefaultFolder, W_OK) != 0)
            GTEST_SKIP() << serial::UucpLock::DefaultFolder
                         << " is not writable here: no lock file can be placed for the test";
    }
    // Removes the lock placeLock put down, in case the tool under test left it in place.
    void TearDown() override { QFile::remove(m_lock); }

    // Places a lock file for the device, as another program would.
    void placeLock(const QString& device, const QByteArray& content) {
        // Remembered for TearDown; a second call in one test would replace the remembered path.
        m_lock = lockFile(device);
        QFile file(m_lock);
        // A failed ASSERT here returns only from placeLock, not from the test that called it.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

private:
    QString m_lock;
};

// A running sleep process owns the lock. The tool must stop with status 3 and a one-line message
// naming sleep and its PID. Nothing may reach the pty, and the lock must be left exactly as it
// was.
TEST_F(SystemLockFolder, ALiveProgramsLockRefusesThePortAndNothingReachesTheDevice) {
    Pty pty;
    ASSERT_TRUE(pty.isValid());
    QProcess holder; // the program that holds the line
    holder.start("sleep", {"60"});
    ASSERT_TRUE(holder.waitForStarted());
    placeLock(pty.slavePath(), classic(holder.processId()));

    const OrbexctlRun run = runOrbexctl({"--port", pty.slavePath(), "get", "hPos"});
    EXPECT_EQ(run.status, 3);
    EXPECT_EQ(run.err.count('\n'), 1) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(QStringLiteral("%1 is in use by sleep (PID %2).")
                                     .arg(pty.slavePath())
                                     .arg(holder.processId())))
        << run.err.toStdString();
    EXPECT_EQ(pty.read(200), QByteArray()) << "orbexctl has ended: whatever it sent is here";
    EXPECT_EQ(contentOf(lockFile(pty.slavePath())), classic(holder.processId()));
    holder.kill();
    holder.waitForFinished();
}

// The name becomes the test's name suffix; the number is the signal sent to the tool.
struct Ending {
    const char* name;
    int signalNumber;
};

class EveryEnding : public SystemLockFolder, public ::testing::WithParamInterface<Ending> {};

TEST_P(EveryEnding, AStaleLockIsReplacedByOursWhichGoesAtTheEnd) {
    auto devsim = startDevsim();
    // The child exits at once and is reaped, so the lock names a PID whose process no longer
    // exists.
    const pid_t dead = [] {
        const pid_t child = ::fork();
        if (child == 0)
            ::_exit(0);
        ::waitpid(child, nullptr, 0);
        return child;
    }();
    placeLock(devsim->slavePath(), classic(dead));
    const QString lock = lockFile(devsim->slavePath());

    QProcess watch;
    startOrbexctl(watch, {"--port", devsim->slavePath(), "watch"});
    ASSERT_TRUE(watch.waitForStarted());
    QByteArray out;
    // Reads until "DEV64" shows up in the output, giving each read up to 10 seconds.
    while (!out.contains("DEV64") && watch.waitForReadyRead(10000))
        out += watch.readAllStandardOutput();
    ASSERT_TRUE(out.contains("DEV64")) << watch.readAllStandardError().constData();
    // The stale lock now holds the tool's own PID in the same ten-character form.
    EXPECT_EQ(contentOf(lock), classic(watch.processId()));
    ::kill(pid_t(watch.processId()), GetParam().signalNumber);
    ASSERT_TRUE(watch.waitForFinished(10000));
    EXPECT_EQ(watch.exitStatus(), QProcess::NormalExit);
    // The signal ends the tool normally, and its lock must be gone.
    EXPECT_FALSE(QFile::exists(lock));

    // A command that runs to its end takes the lock and leaves none.
    const OrbexctlRun get = runOrbexctl({"--port", devsim->slavePath(), "get", "hPos"});
    EXPECT_EQ(get.status, 0) << get.err.toStdString();
    EXPECT_FALSE(QFile::exists(lock));
}

// Runs the stale-lock test once per signal. The name generator gives the suffixes SIGTERM and
// SIGINT.
INSTANTIATE_TEST_SUITE_P(Signals, EveryEnding,
                         ::testing::Values(Ending{"SIGTERM", SIGTERM}, Ending{"SIGINT", SIGINT}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
