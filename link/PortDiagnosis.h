// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QString>

// A process that has a device open.
struct PortHolder {
    qint64 pid = 0;
    QString name; // as /proc/PID/comm gives it
};

// The processes that hold the device, found through its UUCP lock file in
// `lockFolder` (empty: the system's) and /proc: the lock file's live owner first, then the owner of
// its lock in /proc/locks, then those whose descriptors this process may see.
QList<PortHolder> portHolders(const QString& devicePath,
                              const QString& procRoot = QStringLiteral("/proc"),
                              const QString& lockFolder = {});

// For a process at its limit of open files (EMFILE, ENFILE): how to raise it;
// empty for other errors.
QString fileLimitHint(int error);

// What went wrong opening `devicePath` with the errno value `error`, and what
// helps: the group to join on a permission error, the process holding a busy
// port (or the prober that probably does), the adapter to plug in when the
// device is missing, the missing UART behind a placeholder. Empty for other
// errors. A busy port costs a walk through `procRoot`: make the hint when it
// is shown.
QString openFailureHint(const QString& devicePath, int error,
                        const QString& procRoot = QStringLiteral("/proc"));

// True for the errors of a device that is not there (yet).
bool isAbsenceError(int error);
