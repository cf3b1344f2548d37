// SPDX-License-Identifier: GPL-3.0-or-later
#include "SerialDevices.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <algorithm>

namespace {

// Levels from a tty's device directory up to its USB device: the interface
// (ttyACM), or the usb-serial port and then the interface (ttyUSB).
constexpr int UsbDeviceClimb = 4;
// Caps the bytes taken from one sysfs attribute; /proc/consoles is read with 64 times this cap.
constexpr qint64 AttributeLimit = 256;

// An attribute that cannot be opened reads as empty. Trimming drops the line end that sysfs
// attributes end with, so comparisons like "0" match.
QString readAttribute(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.read(AttributeLimit)).trimmed();
}

// "ttyUSB10" gives ("ttyUSB", 10); a name without a number gives -1.
std::pair<QString, qint64> splitName(const QString& name) {
    // Walks back over the trailing digits. For "ttyS" the digit part is empty, so toLongLong fails
    // and the number is -1.
    qsizetype digits = name.size();
    while (digits > 0 && name[digits - 1].isDigit())
        --digits;
    bool ok = false;
    const qint64 number = name.mid(digits).toLongLong(&ok);
    return {name.left(digits), ok ? number : -1};
}

// The by-id links, by the canonical path of the node each points at.
QHash<QString, QString> byIdLinks(const QString& devRoot) {
    // A dangling link has an empty canonical path and is skipped. Entries come sorted by name, so
    // when several links point at one node, the first by name is kept.
    QHash<QString, QString> links;
    const QDir dir(devRoot + QStringLiteral("/serial/by-id"));
    for (const QFileInfo& link :
         dir.entryInfoList(QDir::System | QDir::Files | QDir::NoDotAndDotDot, QDir::Name)) {
        const QString target = link.canonicalFilePath();
        if (!target.isEmpty() && !links.contains(target))
            links.insert(target, link.absoluteFilePath());
    }
    return links;
}

} // namespace

QString SerialDeviceInfo::name() const {
    return QFileInfo(path).fileName();
}

// With no USB product name, a ttyS name reads as an on-board port and anything else as a plain
// serial port; ", system console" is added for a console tty.
QString SerialDeviceInfo::description() const {
    QString what = product;
    if (what.isEmpty())
        what = name().startsWith(QLatin1String("ttyS"))
                   ? QCoreApplication::translate("SerialDeviceInfo", "On-board serial port")
                   : QCoreApplication::translate("SerialDeviceInfo", "Serial port");
    const QString text = QStringLiteral("%1 (%2)").arg(what, name());
    if (!console)
        return text;
    return text + QStringLiteral(", ") +
           QCoreApplication::translate("SerialDeviceInfo", "system console");
}

QString SerialDeviceInfo::driverText() const {
    // The on-board UART's tty hangs off the serial core's "port" device.
    if (driver == QLatin1String("port") || driver == QLatin1String("serial8250"))
        return QCoreApplication::translate("SerialDeviceInfo", "on-board serial port");
    return driver;
}

// The list is taken by value and filtered in place, so the caller's list is unchanged.
QList<SerialDeviceInfo> withoutConsoles(QList<SerialDeviceInfo> devices) {
    devices.removeIf([](const SerialDeviceInfo& device) { return device.console; });
    return devices;
}

// Only ttyS0 to ttyS3 qualify, mapped to 1 to 4: ttyS2 gives 3, while ttyS4 or ttyUSB0 give
// nullopt.
std::optional<int> SerialDeviceInfo::onBoardComNumber() const {
    const auto [kind, number] = splitName(name());
    if (kind != QLatin1String("ttyS") || number < 0 || number > 3)
        return std::nullopt;
    return int(number) + 1;
}

ConsoleTtys::ConsoleTtys(QString sysRoot, QString procRoot)
    : m_sysRoot(std::move(sysRoot)), m_procRoot(std::move(procRoot)) {}

// Either source may be missing; the other still counts. Of /proc/consoles only the first word of
// each line is taken, after simplified() collapses the spacing.
QStringList ConsoleTtys::names() const {
    // "tty0 ttyS0" in sysfs; in /proc/consoles the name begins each line.
    QStringList names = readAttribute(m_sysRoot + QStringLiteral("/class/tty/console/active"))
                            .split(QLatin1Char(' '), Qt::SkipEmptyParts);
    QFile consoles(m_procRoot + QStringLiteral("/consoles"));
    if (consoles.open(QIODevice::ReadOnly))
        for (const QByteArray& line : consoles.read(64 * AttributeLimit).split('\n'))
            if (const QByteArray name = line.simplified().split(' ').first(); !name.isEmpty())
                names.append(QString::fromUtf8(name));
    names.removeDuplicates();
    return names;
}

// Resolving links lets a by-id path match its ttyS name; a path that does not resolve is matched
// by its own file name. The names are read afresh on every call.
bool ConsoleTtys::holds(const QString& devicePath) const {
    const QString canonical = QFileInfo(devicePath).canonicalFilePath();
    const QString name = QFileInfo(canonical.isEmpty() ? devicePath : canonical).fileName();
    return names().contains(name);
}

// The default process root is the sys root's parent plus "proc": "/sys" gives "/proc", and a fake
// tree "/tmp/t/sys" gives "/tmp/t/proc".
SerialDeviceScanner::SerialDeviceScanner(QString sysRoot, QString devRoot, QString procRoot)
    : m_sysRoot(std::move(sysRoot)), m_devRoot(std::move(devRoot)),
      m_procRoot(procRoot.isEmpty()
                     ? QDir(QFileInfo(m_sysRoot).path()).filePath(QStringLiteral("proc"))
                     : std::move(procRoot)) {}

// The by-id links and console names are read once per scan rather than once per tty.
QList<SerialDeviceInfo> SerialDeviceScanner::scan() const {
    const QDir ttys(m_sysRoot + QStringLiteral("/class/tty"));
    const QHash<QString, QString> byId = byIdLinks(m_devRoot);
    const QStringList consoleNames = consoles().names();
    QList<SerialDeviceInfo> devices;
    // Every entry: a name beginning with "." is hidden to Qt, not to the kernel.
    for (const QString& name :
         ttys.entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot)) {
        std::optional<SerialDeviceInfo> device = describe(name);
        if (!device)
            continue;
        // QHash::value gives an empty string when no by-id link points at this node.
        device->byIdPath = byId.value(QFileInfo(device->path).canonicalFilePath());
        device->console = consoleNames.contains(name);
        devices.append(*device);
    }
    // Comparing (kind, number) pairs sorts numbers as numbers, so ttyUSB2 comes before ttyUSB10,
    // which plain string order would reverse.
    std::sort(devices.begin(), devices.end(), [](const auto& a, const auto& b) {
        return splitName(a.name()) < splitName(b.name());
    });
    return devices;
}

std::optional<SerialDeviceInfo> SerialDeviceScanner::describe(const QString& name) const {
    const QString tty = m_sysRoot + QStringLiteral("/class/tty/") + name;
    // Virtual terminals and pseudo-terminals have no device behind them; a
    // link that leads nowhere, in a circle or to a file is no device either.
    const QFileInfo deviceLink(tty + QStringLiteral("/device"));
    // isDir follows the link, so only a link that resolves to a directory yields a device
    // directory; canonicalFilePath is empty where it cannot resolve.
    const QString deviceDir = deviceLink.isDir() ? deviceLink.canonicalFilePath() : QString();
    if (deviceDir.isEmpty())
        return std::nullopt;
    // A UART placeholder without hardware has type 0 (PORT_UNKNOWN).
    if (readAttribute(tty + QStringLiteral("/type")) == QLatin1String("0"))
        return std::nullopt;

    SerialDeviceInfo device;
    device.path = m_devRoot + QLatin1Char('/') + name;
    // The driver is the last path part of where the device's driver link resolves; it is empty
    // where there is no such link.
    device.driver =
        QFileInfo(QFileInfo(deviceDir + QStringLiteral("/driver")).canonicalFilePath()).fileName();
    QString dir = deviceDir;
    // Climbs at most UsbDeviceClimb parents. The first directory with idVendor supplies the USB
    // attributes; a device off USB keeps them empty.
    for (int level = 0; level < UsbDeviceClimb && !dir.isEmpty(); ++level) {
        if (QFileInfo::exists(dir + QStringLiteral("/idVendor"))) {
            device.vendorId = readAttribute(dir + QStringLiteral("/idVendor"));
            device.productId = readAttribute(dir + QStringLiteral("/idProduct"));
            device.manufacturer = readAttribute(dir + QStringLiteral("/manufacturer"));
            device.product = readAttribute(dir + QStringLiteral("/product"));
            device.serialNumber = readAttribute(dir + QStringLiteral("/serial"));
            break;
        }
        dir = QFileInfo(dir).path();
    }
    return device;
}
