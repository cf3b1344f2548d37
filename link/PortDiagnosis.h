#pragma once

#include <QList>
#include <QString>

// A process that has a device open.
struct PortHolder {
    qint64 pid = 0;
    QString name; // as /proc/PID/comm gives it
};

// The processes that hold the device open, found through /proc; only those
// whose descriptors this process may see.
QList<PortHolder> portHolders(const QString& devicePath,
                              const QString& procRoot = QStringLiteral("/proc"));

// What went wrong opening `devicePath` with the errno value `error`, and what
// helps: the group to join on a permission error, the process holding a busy
// port, the adapter to plug in when the device is missing. Empty for other
// errors.
QString openFailureHint(const QString& devicePath, int error);

// The last sentence of the hint for a missing device: the window's promise to
// connect once it is there. A tool that does not wait leaves it out.
QString reconnectNote();
