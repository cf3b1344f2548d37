// SPDX-License-Identifier: GPL-3.0-or-later
#include "PortDiagnosis.h"

#include "PortProblem.h"
#include "UucpLock.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <grp.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#include <vector>

namespace {

// Every hint below is translated in the "PortDiagnosis" context.
QString tr(const char* text) {
    return QCoreApplication::translate("PortDiagnosis", text);
}

// The name of the group that owns the file; empty when unknown.
QString owningGroup(const QString& path) {
    // stat follows links, so the group is that of the device itself; a failure gives an empty
    // name, and permissionHint then falls back to the owner-only text.
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return {};
    // Scratch space for the strings of the group entry. An entry that does not fit makes
    // getgrgid_r fail, and the name then reads empty; there is no retry with a larger buffer.
    std::vector<char> buffer(16 * 1024);
    group entry{};
    group* found = nullptr;
    if (::getgrgid_r(st.st_gid, &entry, buffer.data(), buffer.size(), &found) != 0 || !found)
        return {};
    return QString::fromLocal8Bit(found->gr_name);
}

// A group named root, or none at all, is no group a user should join, so the hint only points to
// the administrator. Any other group is named in an adduser command.
QString permissionHint(const QString& path) {
    const QString group = owningGroup(path);
    if (group.isEmpty() || group == QLatin1String("root"))
        return tr("%1 is open to its owner only; ask the administrator for access.").arg(path);
    return tr("%1 belongs to the group %2. Join it with \"sudo adduser $USER %2\", then log "
              "in again.")
        .arg(path, group);
}

// Programs that open new serial devices to see what they are; their
// descriptors are hidden from other users, their names are not.
constexpr const char* Probers[] = {"ModemManager", "brltty", "gpsd"};

// Reads at most 64 bytes of /proc/PID/comm; a process that has ended or cannot be read gives an
// empty name.
QString processName(const QDir& proc, const QString& pid) {
    QFile comm(proc.filePath(pid + QStringLiteral("/comm")));
    return comm.open(QIODevice::ReadOnly) ? QString::fromUtf8(comm.read(64)).trimmed() : QString();
}

// Only entries whose names parse as integers are processes; any other directory in the folder is
// dropped.
QStringList numericEntries(const QDir& proc) {
    QStringList pids = proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    pids.removeIf([](const QString& entry) {
        bool numeric = false;
        entry.toLongLong(&numeric);
        return !numeric;
    });
    return pids;
}

// The owners of the locks on the device, by its "MAJOR:MINOR:INODE" in /proc/locks
// (device numbers in hex); blocked waiters ("->") hold nothing.
QList<qint64> lockOwners(const QString& devicePath, const QDir& proc) {
    // The id is built from the device number of the file system that holds the inode, with major
    // and minor in hex padded to two digits. Major 0, minor 5 and inode 87 give "00:05:87", the
    // sixth field of the sample line.
    struct stat st {};
    if (::stat(QFile::encodeName(devicePath).constData(), &st) != 0)
        return {};
    const QByteArray id = QByteArray::number(major(st.st_dev), 16).rightJustified(2, '0') + ':' +
                          QByteArray::number(minor(st.st_dev), 16).rightJustified(2, '0') + ':' +
                          QByteArray::number(quint64(st.st_ino));
    QFile locks(proc.filePath(QStringLiteral("locks")));
    if (!locks.open(QIODevice::ReadOnly))
        return {};
    QList<qint64> owners;
    // At most 1 MiB of the lock list is read, and lines past that are ignored.
    for (const QByteArray& line : locks.read(1024 * 1024).split('\n')) {
        // simplified collapses runs of spaces, so the fields split on single spaces. In a waiter
        // line "->" stands in field 1, which shifts every field after it.
        const QList<QByteArray> fields = line.simplified().split(' ');
        // "1: FLOCK ADVISORY WRITE 1234 00:05:87 0 EOF"
        if (fields.size() < 6 || fields[1] == "->" || fields[5] != id)
            continue;
        // Field 4 is the PID. A process that holds several locks on the device is listed once.
        if (const qint64 pid = fields[4].toLongLong(); pid > 0 && !owners.contains(pid))
            owners.append(pid);
    }
    return owners;
}

QString modemManagerNote() {
    return tr("ModemManager probes new serial devices for some seconds; a udev rule makes it "
              "leave the adapter alone.");
}

QString busyHint(const QString& path, const QString& procRoot) {
    const QList<PortHolder> holders = portHolders(path, procRoot);
    // Another process is the likelier cause than a descriptor of our own.
    const auto other = std::find_if(holders.cbegin(), holders.cend(),
                                    [](const PortHolder& h) { return h.pid != ::getpid(); });
    // When only this process holds the device, it is named rather than given no hint at all.
    if (!holders.isEmpty()) {
        const PortHolder& holder = other != holders.cend() ? *other : holders.first();
        QString hint = tr("%1 is in use by %2 (PID %3).").arg(path, holder.name).arg(holder.pid);
        if (holder.name == QLatin1String("ModemManager"))
            hint += QLatin1Char(' ') + modemManagerNote();
        return hint;
    }
    // The holder's descriptors are hidden (another user's process): name the
    // programs that usually do this.
    const QDir proc(procRoot);
    QStringList running;
    // Process names in /proc stay readable even where the descriptors are hidden, so every running
    // process is matched against the probers.
    for (const QString& pid : numericEntries(proc))
        if (const QString name = processName(proc, pid);
            std::any_of(std::begin(Probers), std::end(Probers),
                        [&](const char* prober) { return name == QLatin1String(prober); }))
            running.append(name);
    // Several processes of one program name it only once.
    running.removeDuplicates();
    QString hint = tr("Another program is using %1.").arg(path);
    if (running.isEmpty())
        return hint;
    hint += QLatin1Char(' ') +
            (running.size() == 1 ? tr("%1 is running and probably holds it.").arg(running.first())
                                 : tr("%1 are running; one of them probably holds it.")
                                       .arg(running.join(QStringLiteral(", "))));
    if (running.contains(QLatin1String("ModemManager")))
        hint += QLatin1Char(' ') + modemManagerNote();
    return hint;
}

} // namespace

bool isAbsenceError(int error) {
    return portProblem(error) == PortProblem::Missing;
}

QList<PortHolder> portHolders(const QString& devicePath, const QString& procRoot,
                              const QString& lockFolder) {
    // Resolves links such as those under /dev/serial so that the result can be compared with the
    // targets of descriptor links. A device that is not there gives an empty path and so no
    // holders.
    const QString device = QFileInfo(devicePath).canonicalFilePath();
    QList<PortHolder> holders;
    if (device.isEmpty())
        return holders;
    const QDir proc(procRoot);
    // A lock's owner is the holder; others may merely have the device open
    // (the far end of a pty, a shell's redirection). The UUCP lock names its
    // owner even when that process belongs to another user.
    QList<qint64> owners = lockOwners(device, proc);
    // An empty lockFolder falls back to the UUCP lock's default folder.
    const std::string folder = lockFolder.isEmpty() ? serial::UucpLock::DefaultFolder
                                                    : QFile::encodeName(lockFolder).toStdString();
    // A UUCP owner (0 means none) moves to the front of the list without a duplicate, so it is the
    // first holder listed.
    if (const pid_t uucpOwner =
            serial::UucpLock::holder(QFile::encodeName(devicePath).toStdString(), folder);
        uucpOwner != 0) {
        owners.removeAll(qint64(uucpOwner));
        owners.prepend(uucpOwner);
    }
    // Lock owners come first, in the order found, each with its process name.
    for (const qint64 pid : owners)
        holders.append({pid, processName(proc, QString::number(pid))});
    // Then comes every other process with a descriptor linked to the device. Processes already
    // listed are skipped. Descriptor folders of another user's processes read as empty, so those
    // processes are not found here.
    for (const QString& entry : numericEntries(proc)) {
        const qint64 pid = entry.toLongLong();
        if (std::any_of(holders.cbegin(), holders.cend(),
                        [&](const PortHolder& h) { return h.pid == pid; }))
            continue;
        const QDir fds(proc.filePath(entry + QStringLiteral("/fd")));
        const QStringList links = fds.entryList(QDir::System | QDir::Files | QDir::NoDotAndDotDot);
        const bool holds = std::any_of(links.cbegin(), links.cend(), [&](const QString& fd) {
            return QFile::symLinkTarget(fds.filePath(fd)) == device;
        });
        if (holds)
            holders.append({pid, processName(proc, entry)});
    }
    return holders;
}

// EMFILE is the per-process limit and ENFILE the system-wide one; any other error gives an empty
// text.
QString fileLimitHint(int error) {
    if (error == EMFILE)
        return tr("The program has as many files open as it may: raise its limit (ulimit -n, or "
                  "LimitNOFILE= in a service) or open fewer ports at once.");
    if (error == ENFILE)
        return tr("The system has as many files open as it may: raise fs.file-max, or end "
                  "programs that hold many files.");
    return {};
}

// The order matters: file limits come first, then EIO, then the classification by portProblem.
// None and Other give an empty hint.
QString openFailureHint(const QString& devicePath, int error, const QString& procRoot) {
    if (const QString hint = fileLimitHint(error); !hint.isEmpty())
        return hint;
    if (error == EIO)
        return tr("%1: no UART at this address. The port exists on paper only (typical for com2 "
                  "to com4 on a PC); choose the port the device is plugged into.")
            .arg(devicePath);
    switch (portProblem(error)) {
    case PortProblem::Permission:
        return permissionHint(devicePath);
    case PortProblem::Busy:
        return busyHint(devicePath, procRoot);
    case PortProblem::Missing:
        return tr("%1 is not there: the adapter is not plugged in, or the device behind it is "
                  "off.")
            .arg(devicePath);
    case PortProblem::None:
    case PortProblem::Other:
        break;
    }
    return {};
}
