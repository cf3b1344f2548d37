// SPDX-License-Identifier: GPL-3.0-or-later
// The hint for a port that cannot be opened, on a fake /proc: who holds a
// busy port, and what to say when the holder's descriptors are hidden.
#include "PortDiagnosis.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cerrno>
#include <gtest/gtest.h>
#include <ostream>
#include <sys/stat.h>
#include <sys/sysmacros.h>

// Lets gtest print a QString in a failed expectation as its text.
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << text.toStdString();
}

namespace {

// One fake process written under the fake proc tree: a comm file and, depending on holdsDevice, a
// descriptor link to the device.
struct Process {
    int pid;
    const char* comm;
    // When false, the test deletes the whole fd folder instead of leaving it empty.
    bool holdsDevice; // a descriptor on the device, visible in PID/fd
};

// One busy-port scenario: the processes to create, an optional lock owner, and the expected hint
// with the device path still to be filled in.
struct BusyCase {
    const char* what;
    QList<Process> processes; // a process without a visible descriptor has no fd folder
    // A nonzero owner adds two lines on the device's lock id: the owner's, then a waiter with PID
    // 999, which has no proc folder.
    int lockOwner;            // 0: no lock in /proc/locks
    const char* hint;         // %1 is the device
};

// Builds an empty device file and a fake proc tree inside one temporary directory, so the
// diagnosis reads nothing of the real system.
class BusyPort : public ::testing::TestWithParam<BusyCase> {
protected:
    // Makes the parent folders first, so one call can write a path such as proc/40/comm. A failed
    // ASSERT here returns only from this helper, not from the test body.
    void write(const QString& path, const QByteArray& text) {
        QDir().mkpath(QFileInfo(dir.filePath(path)).path());
        QFile file(dir.filePath(path));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }
    // The device's entry in /proc/locks: MAJOR:MINOR:INODE, device numbers in hex.
    QByteArray lockId() const {
        // The lock id uses st_dev, the device the file lives on, because the fake device is a
        // plain file. For example, major 8, minor 1 and inode 1234 give "08:01:1234"; each device
        // number is in hex, padded to two digits.
        struct stat st {};
        EXPECT_EQ(::stat(QFile::encodeName(device).constData(), &st), 0);
        return QByteArray::number(major(st.st_dev), 16).rightJustified(2, '0') + ':' +
               QByteArray::number(minor(st.st_dev), 16).rightJustified(2, '0') + ':' +
               QByteArray::number(quint64(st.st_ino));
    }

    // Declared first because device and proc are built from dir's path, and members are
    // initialised in declaration order.
    QTemporaryDir dir;
    const QString device = dir.filePath("ttyUSB0");
    const QString proc = dir.filePath("proc");
};

TEST_P(BusyPort, NamesTheLockOwnerOrTheLikelyProber) {
    const BusyCase c = GetParam();
    write("ttyUSB0", {});
    write("proc/self", {}); // not a process
    // An unrelated POSIX lock by PID 77 on another id. The hint must not name it, so the diagnosis
    // has to match the device's own id rather than take any lock.
    QByteArray locks = "1: POSIX  ADVISORY  WRITE 77 00:00:1 0 EOF\n";
    if (c.lockOwner) {
        // The expected hint names the owner, so the waiter line (marked with "->") must not be
        // taken as the owner even though it carries the same id.
        locks += "2: FLOCK  ADVISORY  WRITE " + QByteArray::number(c.lockOwner) + ' ' + lockId() +
                 " 0 EOF\n";
        locks += "2: -> FLOCK  ADVISORY  WRITE 999 " + lockId() + " 0 EOF\n"; // a waiter
    }
    write("proc/locks", locks);
    // Each process gets comm with a trailing newline. It then gets either fd/3 as a symlink to the
    // device or no fd folder at all.
    for (const Process& p : c.processes) {
        const QString folder = "proc/" + QString::number(p.pid);
        write(folder + "/comm", QByteArray(p.comm) + '\n');
        QDir().mkpath(dir.filePath(folder + "/fd"));
        if (p.holdsDevice)
            ASSERT_TRUE(QFile::link(device, dir.filePath(folder + "/fd/3")));
        else
            QDir(dir.filePath(folder + "/fd")).removeRecursively(); // unreadable, as another user's
    }
    // EBUSY selects the busy-port wording, and arg(device) puts the device path where the template
    // has %1.
    EXPECT_EQ(openFailureHint(device, EBUSY, proc), QString::fromUtf8(c.hint).arg(device))
        << c.what;
}

// The sentence expected at the end of every hint that names this prober. The third case below
// spells it out again in full.
const char* const MmNote = " ModemManager probes new serial devices for some seconds; a udev rule "
                           "makes it leave the adapter alone.";

// Expected outcomes. A lock owner beats an earlier process that also has a descriptor. A visible
// descriptor alone names its process and PID. With no descriptors visible, one known prober gives
// "probably holds it" and two are joined with a comma. With none, only the bare sentence is given.
INSTANTIATE_TEST_SUITE_P(
    Cases, BusyPort,
    ::testing::Values(
        BusyCase{"the lock's owner, not the first process with a descriptor",
                 {{40, "orbex-devsim", true}, {300, "minicom", true}},
                 300,
                 "%1 is in use by minicom (PID 300)."},
        BusyCase{"a visible descriptor without a lock",
                 {{41, "screen", true}},
                 0,
                 "%1 is in use by screen (PID 41)."},
        BusyCase{"ModemManager as root: hidden descriptors",
                 {{12, "bash", false}, {500, "ModemManager", false}},
                 0,
                 "Another program is using %1. ModemManager is running and probably holds it. "
                 "ModemManager probes new serial devices for some seconds; a udev rule makes it "
                 "leave the adapter alone."},
        BusyCase{"two probers",
                 {{600, "gpsd", false}, {601, "brltty", false}},
                 0,
                 "Another program is using %1. gpsd, brltty are running; one of them probably "
                 "holds it."},
        BusyCase{"nothing to see", {{12, "bash", false}}, 0, "Another program is using %1."}));

// The ModemManager note follows wherever ModemManager is named.
TEST(BusyPortNote, FollowsModemManagerWhetherSeenOrGuessed) {
    // First the prober has only a comm file, so the hint can only guess. Then a descriptor link is
    // added, so the hint names it with its PID. Both forms must end with MmNote.
    QTemporaryDir dir;
    const QString device = dir.filePath("ttyACM0");
    // The QFile is a temporary; opening it write-only creates the empty device file, which is
    // closed again at the end of the statement.
    QFile(device).open(QIODevice::WriteOnly);
    QDir().mkpath(dir.filePath("proc/500"));
    QFile comm(dir.filePath("proc/500/comm"));
    ASSERT_TRUE(comm.open(QIODevice::WriteOnly));
    comm.write("ModemManager\n");
    comm.close();
    // There is no fd folder yet, so the process is found by its comm alone.
    EXPECT_TRUE(openFailureHint(device, EBUSY, dir.filePath("proc")).endsWith(MmNote));
    QDir().mkpath(dir.filePath("proc/500/fd"));
    ASSERT_TRUE(QFile::link(device, dir.filePath("proc/500/fd/7")));
    EXPECT_EQ(openFailureHint(device, EBUSY, dir.filePath("proc")),
              device + " is in use by ModemManager (PID 500)." + MmNote);
}

// The UUCP lock names its owner even when that process's descriptors are
// hidden (another user's ser2net); a stale lock names nobody.
TEST(PortHolders, TheUucpLockOwnerComesFirst) {
    // portHolders takes a separate lock folder, so the UUCP lock file is read from here instead of
    // a system path.
    QTemporaryDir dir;
    const QString device = dir.filePath("ttyUSB0");
    const QString lockFolder = dir.filePath("lock");
    QFile(device).open(QIODevice::WriteOnly);
    QDir().mkpath(lockFolder);
    // Neither process gets a descriptor here; only PID 41 gets one below, which leaves PID 1
    // findable only through the lock file.
    for (const auto& [pid, comm] : {std::pair{1, "ser2net"}, std::pair{41, "screen"}}) {
        const QString folder = dir.filePath("proc/" + QString::number(pid));
        QDir().mkpath(folder);
        QFile file(folder + "/comm");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(comm) + '\n');
    }
    QDir().mkpath(dir.filePath("proc/41/fd"));
    ASSERT_TRUE(QFile::link(device, dir.filePath("proc/41/fd/3")));
    // The lock name is "LCK.." plus the device path with every '/' turned into '_'. For example,
    // "/tmp/a/ttyUSB0" becomes "LCK.._tmp_a_ttyUSB0".
    QFile lock(lockFolder + "/LCK.." + QString(device).replace('/', '_'));
    // Formats each holder as "PID name", so one list comparison checks order, PID and name
    // together.
    auto holders = [&] {
        QStringList names;
        for (const PortHolder& h : portHolders(device, dir.filePath("proc"), lockFolder))
            names << QStringLiteral("%1 %2").arg(h.pid).arg(h.name);
        return names;
    };

    ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
    // The PID is right-aligned in a ten-character field with leading spaces, which the reader must
    // accept.
    lock.write("         1\n"); // PID 1 lives as long as the system
    lock.close();
    // The lock owner comes first although it has no visible descriptor. The process found by its
    // descriptor follows.
    EXPECT_EQ(holders(), QStringList({"1 ser2net", "41 screen"}));
    // Truncate drops the earlier PID, so the file holds only the new text.
    ASSERT_TRUE(lock.open(QIODevice::WriteOnly | QIODevice::Truncate));
    lock.write("not a pid\n");
    lock.close();
    // A lock whose content is not a number adds no holder; only the descriptor holder is left.
    EXPECT_EQ(holders(), QStringList{"41 screen"});
}

// A placeholder UART (com2 to com4 on many PCs) opens with EIO.
TEST(OpenFailureHint, TellsOfAMissingUartAndPromisesNothingForAnAbsentPort) {
    // The call without a proc root uses the function's default. EIO gives the missing-UART
    // wording.
    EXPECT_TRUE(
        openFailureHint("/dev/ttyS3", EIO).startsWith("/dev/ttyS3: no UART at this address"));
    const QString absent = openFailureHint("/dev/ttyUSB7", ENOENT);
    EXPECT_TRUE(absent.startsWith("/dev/ttyUSB7 is not there")) << absent.toStdString();
    // An absent device must not be told it will connect by itself.
    EXPECT_FALSE(absent.contains("as soon as")) << absent.toStdString();
}

} // namespace
