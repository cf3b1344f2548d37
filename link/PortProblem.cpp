// SPDX-License-Identifier: GPL-3.0-or-later
#include "PortProblem.h"

#include "PortDiagnosis.h"

#include <QCoreApplication>
#include <algorithm>
#include <cerrno>
#include <unistd.h>

namespace {
QString tr(const char* text) {
    return QCoreApplication::translate("PortProblem", text);
}
} // namespace

// Errnos are grouped by what the user can do; any value not listed here is Other.
PortProblem portProblem(int error) {
    switch (error) {
    case 0:
        return PortProblem::None;
    case EACCES:
    case EPERM:
        return PortProblem::Permission;
    case EBUSY:
        return PortProblem::Busy;
    case ENOENT:
    case ENODEV:
    case ENXIO:
        return PortProblem::Missing;
    default:
        return PortProblem::Other;
    }
}

QString portProblemInBrief(const QString& devicePath, int error) {
    switch (portProblem(error)) {
    case PortProblem::Permission:
        return tr("no permission");
    case PortProblem::Busy: {
        // The holders are found by a walk through /proc, so this costs more than the other cases.
        const QList<PortHolder> holders = portHolders(devicePath);
        // Another process is the likelier cause than a descriptor of our own.
        const auto other = std::find_if(holders.cbegin(), holders.cend(),
                                        [](const PortHolder& h) { return h.pid != ::getpid(); });
        // No holder found: the plain text, without a PID.
        if (holders.isEmpty())
            return tr("in use");
        const PortHolder& holder = other != holders.cend() ? *other : holders.first();
        return tr("in use by PID %1 (%2)").arg(holder.pid).arg(holder.name);
    }
    case PortProblem::Missing:
        return tr("not present");
    case PortProblem::None:
    case PortProblem::Other:
        break;
    }
    return {};
}
