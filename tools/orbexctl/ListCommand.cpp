// SPDX-License-Identifier: GPL-3.0-or-later
// list: the serial devices found and what each port name resolves to.
#include "ComPort.h"
#include "Commands.h"
#include "ExitStatus.h"
#include "NetworkLine.h"
#include "PortMap.h"
#include "SerialDevices.h"

#include <QFileInfo>
#include <QTextStream>
#include <cstdio>

namespace {

// The serial devices the system offers, each with what names it.
QStringList deviceLines() {
    QStringList lines;
    for (const SerialDeviceInfo& device : SerialDeviceScanner().scan())
        lines << device.path.leftJustified(15) + device.description() +
                     (device.byIdPath.isEmpty() ? QString()
                                                : QStringLiteral("  ") + device.byIdPath);
    return lines;
}

// The port names com1 to com10 and the device path each stands for.
QStringList portNameLines() {
    QStringList lines;
    for (int n = 1; n <= PortMap::PortCount; ++n) {
        const QString name = QStringLiteral("com%1").arg(n);
        const QString path = TComPort::resolvePortName(name);
        QString note = QFileInfo::exists(path) ? QString() : QStringLiteral(" (missing)");
        if (NetworkLine::isNetworkName(path))
            note = QStringLiteral(" (network)");
        lines << name.leftJustified(7) + path + note;
    }
    return lines;
}

struct Section {
    const char* heading;
    QStringList (*lines)();
};

// One row per kind of entry that list shows.
const Section Sections[] = {
    {"Serial devices:", deviceLines},
    {"Port names:", portNameLines},
};

} // namespace

int runList(const Invocation& invocation) {
    if (!invocation.arguments.isEmpty())
        throw UsageError(QStringLiteral("list takes no arguments"));
    QTextStream out(stdout);
    for (const Section& section : Sections) {
        out << section.heading << '\n';
        for (const QString& line : section.lines())
            out << "  " << line << '\n';
    }
    return ExitStatus::Done;
}
