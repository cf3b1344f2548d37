#include "PortDiagnosis.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

QString tr(const char* text) {
    return QCoreApplication::translate("PortDiagnosis", text);
}

// The name of the group that owns the file; empty when unknown.
QString owningGroup(const QString& path) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return {};
    std::vector<char> buffer(16 * 1024);
    group entry{};
    group* found = nullptr;
    if (::getgrgid_r(st.st_gid, &entry, buffer.data(), buffer.size(), &found) != 0 || !found)
        return {};
    return QString::fromLocal8Bit(found->gr_name);
}

QString permissionHint(const QString& path) {
    const QString group = owningGroup(path);
    if (group.isEmpty() || group == QLatin1String("root"))
        return tr("%1 is open to its owner only; ask the administrator for access.").arg(path);
    return tr("%1 belongs to the group %2. Join it with \"sudo adduser $USER %2\", then log "
              "in again.")
        .arg(path, group);
}

QString busyHint(const QString& path) {
    const QList<PortHolder> holders = portHolders(path);
    if (holders.isEmpty())
        return tr("Another program is using %1.").arg(path);
    // Another process is the likelier cause than a descriptor of our own.
    const auto other = std::find_if(holders.cbegin(), holders.cend(),
                                    [](const PortHolder& h) { return h.pid != ::getpid(); });
    const PortHolder& holder = other != holders.cend() ? *other : holders.first();
    QString hint = tr("%1 is in use by %2 (PID %3).").arg(path, holder.name).arg(holder.pid);
    if (holder.name == QLatin1String("ModemManager"))
        hint += QLatin1Char(' ') +
                tr("ModemManager probes new serial devices for some seconds; a udev rule makes it "
                   "leave the adapter alone.");
    return hint;
}

} // namespace

QList<PortHolder> portHolders(const QString& devicePath, const QString& procRoot) {
    const QString device = QFileInfo(devicePath).canonicalFilePath();
    QList<PortHolder> holders;
    if (device.isEmpty())
        return holders;
    const QDir proc(procRoot);
    for (const QString& entry : proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool numeric = false;
        const qint64 pid = entry.toLongLong(&numeric);
        if (!numeric)
            continue;
        const QDir fds(proc.filePath(entry + QStringLiteral("/fd")));
        const QStringList links = fds.entryList(QDir::System | QDir::NoDotAndDotDot);
        const bool holds = std::any_of(links.cbegin(), links.cend(), [&](const QString& fd) {
            return QFile::symLinkTarget(fds.filePath(fd)) == device;
        });
        if (!holds)
            continue;
        QFile comm(proc.filePath(entry + QStringLiteral("/comm")));
        const QString name =
            comm.open(QIODevice::ReadOnly) ? QString::fromUtf8(comm.read(64)).trimmed() : QString();
        holders.append({pid, name});
    }
    return holders;
}

QString reconnectNote() {
    return tr("The program connects as soon as it is there.");
}

QString openFailureHint(const QString& devicePath, int error) {
    switch (error) {
    case EACCES:
    case EPERM:
        return permissionHint(devicePath);
    case EBUSY:
        return busyHint(devicePath);
    case ENOENT:
    case ENODEV:
    case ENXIO:
        return tr("%1 is not there: the adapter is not plugged in, or the device behind it is "
                  "off.")
                   .arg(devicePath) +
               QLatin1Char(' ') + reconnectNote();
    default:
        return {};
    }
}
