// SPDX-License-Identifier: GPL-3.0-or-later
// UUCP lock files, as serial programs write them, in a lock folder of the
// test's own.
#include "AsNormalUser.h"
#include "Pty.h"
#include "SerialLine.h"
#include "UucpLock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <utime.h>

namespace {

// A process that has ended and been reaped: its PID names nobody.
pid_t deadPid() {
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    int status = 0;
    ::waitpid(child, &status, 0);
    return child;
}

// A process that has ended and is not reaped (a zombie, as a killed program
// is until its parent waits for it): its PID still answers kill().
pid_t zombiePid() {
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    siginfo_t info{};
    ::waitid(P_PID, id_t(child), &info, WEXITED | WNOWAIT);
    return child;
}

QByteArray classic(pid_t pid) {
    return QByteArray::number(pid).rightJustified(10, ' ') + '\n';
}

QByteArray binary(int pid) {
    return QByteArray(reinterpret_cast<const char*>(&pid), sizeof pid);
}

class UucpLockFolder : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(pty.isValid());
        ASSERT_TRUE(folder.isValid());
    }

    std::string device() const { return pty.slavePath().toStdString(); }
    std::string lockFolder() const { return folder.path().toStdString(); }
    // The lock file of the pty: /dev/pts/N gives LCK..pts_N.
    QString lockFile() const {
        return folder.filePath("LCK.." + pty.slavePath().mid(5).replace('/', '_'));
    }
    void writeLock(const QByteArray& bytes, const QString& file = {}) {
        QFile out(file.isEmpty() ? lockFile() : file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
    }
    QByteArray lockContent() const {
        QFile in(lockFile());
        return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
    }
    // Nothing but lock files: no temporary file left behind.
    QStringList entries() const { return QDir(folder.path()).entryList(QDir::Files); }

    Pty pty;
    QTemporaryDir folder;
};

TEST_F(UucpLockFolder, AFreeDeviceGetsOurPidInTheClassicFormatUntilReleased) {
    serial::UucpLock lock;
    ASSERT_EQ(lock.acquire(device(), lockFolder()), 0);
    EXPECT_TRUE(lock.held());
    EXPECT_EQ(lockContent(), classic(::getpid()));
    EXPECT_EQ(QFileInfo(lockFile()).permissions() & QFile::ReadOther, QFile::ReadOther);
    EXPECT_EQ(entries(), QStringList{QFileInfo(lockFile()).fileName()});
    EXPECT_EQ(serial::UucpLock::holder(device(), lockFolder()), ::getpid());

    serial::UucpLock moved = std::move(lock);
    EXPECT_FALSE(lock.held());
    lock.release(); // the moved-from lock owns nothing
    EXPECT_TRUE(QFile::exists(lockFile()));
    moved.release();
    EXPECT_FALSE(QFile::exists(lockFile()));
    EXPECT_EQ(serial::UucpLock::holder(device(), lockFolder()), 0);
}

struct FoundLock {
    const char* name;
    QByteArray (*content)();
    bool held; // else stale: replaced by ours
};

class ExistingLock : public UucpLockFolder, public ::testing::WithParamInterface<FoundLock> {};

TEST_P(ExistingLock, ALiveOwnerHoldsTheDeviceAndAnythingElseIsReplaced) {
    const FoundLock& found = GetParam();
    const QByteArray before = found.content();
    writeLock(before);
    serial::UucpLock lock;
    if (found.held) {
        EXPECT_EQ(lock.acquire(device(), lockFolder()), EBUSY);
        EXPECT_FALSE(lock.held());
        EXPECT_EQ(lockContent(), before);
        // An empty lock names nobody yet.
        EXPECT_EQ(serial::UucpLock::holder(device(), lockFolder()), before.isEmpty() ? 0 : 1);
    } else {
        EXPECT_EQ(lock.acquire(device(), lockFolder()), 0);
        EXPECT_TRUE(lock.held());
        EXPECT_EQ(lockContent(), classic(::getpid()));
    }
    EXPECT_EQ(entries().size(), 1);
}

// PID 1 lives as long as the system does (as another user's process it is
// still alive: kill gives EPERM).
INSTANTIATE_TEST_SUITE_P(
    Contents, ExistingLock,
    ::testing::Values(FoundLock{"LiveClassic", [] { return classic(1); }, true},
                      FoundLock{"LiveUnpadded", [] { return QByteArray("1\n"); }, true},
                      FoundLock{"LiveBinary", [] { return binary(1); }, true},
                      FoundLock{"DeadClassic", [] { return classic(deadPid()); }, false},
                      FoundLock{"DeadBinary", [] { return binary(deadPid()); }, false},
                      FoundLock{"Zombie", [] { return classic(zombiePid()); }, false},
                      FoundLock{"Garbage", [] { return QByteArray("serial port\n"); }, false},
                      FoundLock{"NegativePid", [] { return QByteArray("        -1\n"); }, false},
                      FoundLock{"DigitsThenWords", [] { return QByteArray("1 by me\n"); }, false},
                      // A writer that opens, then writes: caught in between.
                      FoundLock{"EmptyJustMade", [] { return QByteArray(); }, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(UucpLockFolder, AnEmptyLockLeftLongAgoIsStale) {
    writeLock({});
    const utimbuf old{std::time(nullptr) - 60, std::time(nullptr) - 60};
    ASSERT_EQ(::utime(QFile::encodeName(lockFile()).constData(), &old), 0);
    serial::UucpLock lock;
    EXPECT_EQ(lock.acquire(device(), lockFolder()), 0);
    EXPECT_EQ(lockContent(), classic(::getpid()));
}

TEST_F(UucpLockFolder, ALinkAndTheDeviceItNamesShareTheLock) {
    const QString link = folder.filePath("by-id-adapter");
    ASSERT_TRUE(QFile::link(pty.slavePath(), link));
    // Another program locked the device under the link's name (outside
    // /dev the whole path names it).
    const QString linkLock = folder.filePath("LCK.." + QString(link).replace('/', '_'));
    writeLock(classic(1), linkLock);
    serial::UucpLock lock;
    EXPECT_EQ(lock.acquire(device(), lockFolder()), 0) << "the device's own name is free";
    lock.release();
    EXPECT_EQ(lock.acquire(link.toStdString(), lockFolder()), EBUSY);
    EXPECT_EQ(serial::UucpLock::holder(link.toStdString(), lockFolder()), 1);
    // Ours goes under the device's real name, which others use too.
    QFile::remove(linkLock);
    ASSERT_EQ(lock.acquire(link.toStdString(), lockFolder()), 0);
    EXPECT_EQ(lockContent(), classic(::getpid()));
}

TEST_F(UucpLockFolder, ReleasingLeavesALockSomeoneElseTookOver) {
    serial::UucpLock lock;
    ASSERT_EQ(lock.acquire(device(), lockFolder()), 0);
    ASSERT_TRUE(QFile::remove(lockFile()));
    writeLock(classic(1));
    lock.release();
    EXPECT_EQ(lockContent(), classic(1));
}

TEST_F(UucpLockFolder, AFolderWeMayNotWriteGivesNoLockButOthersLocksStillHold) {
    serial::UucpLock lock;
    EXPECT_EQ(lock.acquire(device(), lockFolder() + "/missing"), 0);
    EXPECT_FALSE(lock.held());

    // A folder of root's, 0755, seen by an ordinary user.
    ASSERT_EQ(::chmod(QFile::encodeName(folder.path()).constData(), 0755), 0);
    QTemporaryDir scratch;
    const std::string device = this->device(), lockFolder = this->lockFolder();
    const QString lockFile = this->lockFile();
    const std::string failures = asNormalUser(scratch.path(), [&] {
        std::string result;
        serial::UucpLock free;
        if (free.acquire(device, lockFolder) != 0 || free.held())
            result += "a free device with a folder we may not write did not open lockless; ";
        return result;
    });
    EXPECT_EQ(failures, "");
    writeLock(classic(1));
    const std::string held = asNormalUser(scratch.path(), [&] {
        serial::UucpLock taken;
        return taken.acquire(device, lockFolder) == EBUSY ? std::string()
                                                          : "another program's lock was ignored";
    });
    EXPECT_EQ(held, "");
    EXPECT_EQ(lockContent(), classic(1));
}

TEST_F(UucpLockFolder, TheSerialLineHoldsTheLockWhileOpenAndRefusesALockedDevice) {
    int error = -1;
    {
        serial::SerialLine line = serial::SerialLine::openExclusive(device(), error, lockFolder());
        ASSERT_TRUE(line.isOpen()) << std::strerror(error);
        EXPECT_EQ(lockContent(), classic(::getpid()));
        serial::SerialLine moved = std::move(line);
        EXPECT_TRUE(QFile::exists(lockFile()));
    }
    EXPECT_FALSE(QFile::exists(lockFile()));

    writeLock(classic(1));
    const serial::SerialLine refused =
        serial::SerialLine::openExclusive(device(), error, lockFolder());
    EXPECT_FALSE(refused.isOpen());
    EXPECT_EQ(error, EBUSY);
    EXPECT_EQ(lockContent(), classic(1));

    // A missing device takes no lock.
    const serial::SerialLine missing =
        serial::SerialLine::openExclusive("/dev/no-such-tty", error, lockFolder());
    EXPECT_EQ(error, ENOENT);
    EXPECT_FALSE(QFile::exists(folder.filePath("LCK..no-such-tty")));
}

} // namespace
