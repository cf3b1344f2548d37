// SPDX-License-Identifier: GPL-3.0-or-later
// Serial device discovery over a small sysfs and /dev built from the input:
// exactly the ttys with a device behind them and a UART type other than 0 are
// reported, each under its own node, with a by-id name only where a by-id
// link leads to that node; odd links, loops and contents do no harm.
#include "FuzzSupport.h"
#include "SerialDevices.h"

#include <QDir>
#include <QSet>
#include <fuzzer/FuzzedDataProvider.h>

using FuzzSupport::require;

namespace {

// DeviceCount devices d0 to d2 are built; AttributeLimit is the longest attribute reported and how
// much of a tty's type file counts.
constexpr int MaxTtys = 6;
constexpr int DeviceCount = 3;
constexpr int AttributeLimit = 256;

// Fixed names that ttyName picks from, besides random ones.
const char* const KnownNames[] = {"ttyS0", "ttyS3", "ttyS4", "ttyUSB0", "ttyUSB10", "ttyACM1"};
const char* const UsbAttributes[] = {"idVendor", "idProduct", "manufacturer", "product", "serial"};

class Tree {
public:
    // Removes any sys and dev left under the root before making the empty skeleton, so each run
    // sees only what this input builds.
    explicit Tree(const QString& root) : m_root(root) {
        QDir(m_root + "/sys").removeRecursively();
        QDir(m_root + "/dev").removeRecursively();
        for (const char* dir :
             {"sys/class/tty", "sys/devices", "sys/bus/drivers", "dev/serial/by-id"})
            QDir(m_root).mkpath(dir);
    }
    QString path(const QString& relative) const { return m_root + '/' + relative; }
    void mkdir(const QString& relative) const { QDir(m_root).mkpath(relative); }
    // A file that cannot be opened for writing is skipped without notice.
    void write(const QString& relative, const QByteArray& bytes) const {
        QFile file(path(relative));
        if (file.open(QIODevice::WriteOnly))
            file.write(bytes);
    }
    // Makes a symbolic link named relative that points at target; target may be absolute or
    // relative.
    void link(const QString& target, const QString& relative) const {
        QFile::link(target, path(relative));
    }

private:
    QString m_root;
};

QString ttyName(FuzzedDataProvider& input) {
    // The range includes the array's size, so one pick in seven draws a random name instead.
    const std::size_t pick = input.ConsumeIntegralInRange<std::size_t>(0, std::size(KnownNames));
    if (pick < std::size(KnownNames))
        return QString::fromLatin1(KnownNames[pick]);
    QString name = QString::fromUtf8(input.ConsumeRandomLengthString(24));
    // Slashes and NULs are removed so the name stays one path entry; it may end up empty, which
    // the caller skips.
    name.remove(u'/').remove(QChar());
    return name;
}

// A USB-like device: nested levels, the attributes on one of them, a driver.
void addDevice(const Tree& tree, FuzzedDataProvider& input, int k) {
    // With levels 2 the directories are d0, d0/l0 and d0/l0/l1; the driver link goes on the
    // deepest.
    QString dir = QStringLiteral("sys/devices/d%1").arg(k);
    const int levels = input.ConsumeIntegralInRange(0, 4);
    const int attributeLevel = input.ConsumeIntegralInRange(0, levels);
    for (int level = 0; level <= levels; ++level) {
        tree.mkdir(dir);
        if (level == attributeLevel)
            for (const char* attribute : UsbAttributes)
                if (input.ConsumeBool())
                    tree.write(dir + '/' + attribute,
                               QByteArray::fromStdString(input.ConsumeRandomLengthString(300)));
        if (level < levels)
            dir += QStringLiteral("/l%1").arg(level);
    }
    // No driver, a real driver directory, or a link to a driver that does not exist.
    switch (input.ConsumeIntegralInRange(0, 2)) {
    case 0:
        break;
    case 1:
        tree.mkdir("sys/bus/drivers/serial8250");
        tree.link(tree.path("sys/bus/drivers/serial8250"), dir + "/driver");
        break;
    case 2:
        tree.link(tree.path("sys/bus/drivers/missing"), dir + "/driver");
        break;
    }
    // A plain file that a tty's device link can point at, giving a device that is no directory.
    tree.write(QStringLiteral("sys/devices/file%1").arg(k), "x");
}

struct Expected {
    QSet<QString> reported;
    QSet<QString> withById; // reported, with a by-id link to its node
};

// A tty, a directory or a link to one as in sysfs; whether it is reported.
void addTty(const Tree& tree, FuzzedDataProvider& input, const QString& name, Expected& expected) {
    // Either a real directory under devices/virtual with a link to it in class, or a directory
    // directly in class.
    const QString ttyDir =
        input.ConsumeBool() ? "sys/devices/virtual/tty/" + name : "sys/class/tty/" + name;
    tree.mkdir(ttyDir);
    if (ttyDir.startsWith("sys/devices"))
        tree.link(tree.path(ttyDir), "sys/class/tty/" + name);

    const int k = input.ConsumeIntegralInRange(0, DeviceCount - 1);
    bool hasDevice = true;
    switch (input.ConsumeIntegralInRange(0, 5)) {
    case 0: // a virtual terminal
        hasDevice = false;
        break;
    case 1:
        tree.link(tree.path(QStringLiteral("sys/devices/d%1").arg(k)), ttyDir + "/device");
        break;
    // From sys/class/tty/NAME, ../../../ reaches sys, so the link finds d<k>/l0; from
    // sys/devices/virtual/tty/NAME it reaches sys/devices and leads nowhere. l0 exists only if the
    // device has at least one level.
    case 2: // relative, as sysfs has them
        tree.link(QStringLiteral("../../../devices/d%1/l0").arg(k), ttyDir + "/device");
        hasDevice = QFileInfo::exists(tree.path(QStringLiteral("sys/devices/d%1/l0").arg(k))) &&
                    ttyDir.startsWith("sys/class");
        break;
    case 3:
        tree.link(tree.path("sys/devices/missing"), ttyDir + "/device");
        hasDevice = false;
        break;
    case 4: // a loop
        tree.link(tree.path(ttyDir + "/device"), ttyDir + "/device");
        hasDevice = false;
        break;
    case 5:
        tree.link(tree.path(QStringLiteral("sys/devices/file%1").arg(k)), ttyDir + "/device");
        hasDevice = false;
        break;
    }
    // A tty is left out only when its type file's first 256 bytes, trimmed, read "0": " 0\n" is
    // left out, "00" is reported, and a missing type or a type directory is reported.
    bool placeholder = false;
    switch (input.ConsumeIntegralInRange(0, 3)) {
    case 0:
        break;
    case 1:
        tree.mkdir(ttyDir + "/type");
        break;
    default: {
        const QByteArray type = QByteArray::fromStdString(input.ConsumeRandomLengthString(300));
        tree.write(ttyDir + "/type", type);
        placeholder = QString::fromUtf8(type.left(AttributeLimit)).trimmed() == "0";
    }
    }
    const bool node = input.ConsumeBool();
    if (node)
        tree.write("dev/" + name, {});
    // The relative link resolves from dev/serial/by-id to dev/NAME, so it leads anywhere only when
    // the node was made.
    if (input.ConsumeBool())
        tree.link("../../" + name, "dev/serial/by-id/usb-" + QString::number(qHash(name)));
    if (hasDevice && !placeholder) {
        expected.reported.insert(name);
        // QFile::exists follows the link, so a by-id name is expected only when the link reaches
        // an existing node.
        if (node &&
            QFile::exists(tree.path("dev/serial/by-id/usb-" + QString::number(qHash(name)))))
            expected.withById.insert(name);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString root = FuzzSupport::scratchFolder().path();
    FuzzedDataProvider input(data, size);
    const Tree tree(root);
    for (int k = 0; k < DeviceCount; ++k)
        addDevice(tree, input, k);

    Expected expected;
    QSet<QString> names;
    const int ttys = input.ConsumeIntegralInRange(0, MaxTtys);
    for (int i = 0; i < ttys; ++i) {
        const QString name = ttyName(input);
        // Skips empty and dot names, names already used, and names already present in dev, such as
        // "serial".
        if (name.isEmpty() || name == "." || name == ".." || names.contains(name) ||
            QFileInfo::exists(tree.path("dev/" + name))) // /dev/serial is no tty
            continue;
        names.insert(name);
        addTty(tree, input, name, expected);
    }
    // Links that lead nowhere or in a circle.
    tree.link(tree.path("dev/none"), "dev/serial/by-id/dangling");
    tree.link(tree.path("dev/serial/by-id/loop"), "dev/serial/by-id/loop");

    const QString dev = tree.path("dev");
    const QList<SerialDeviceInfo> devices = SerialDeviceScanner(tree.path("sys"), dev).scan();
    QSet<QString> reported;
    for (const SerialDeviceInfo& d : devices) {
        require(!reported.contains(d.name()), "each device once");
        reported.insert(d.name());
        // Each reported path must be the node named after the tty in the given dev root.
        require(d.path == dev + '/' + d.name(), "a device's node is in /dev under its name");
        if (d.byIdPath.isEmpty()) {
            require(!expected.withById.contains(d.name()), "a by-id link to the node is found");
        } else {
            require(d.byIdPath.startsWith(dev + "/serial/by-id/"), "by-id names are by-id links");
            // canonicalFilePath resolves every link, so the by-id link and the node must end at
            // the same file.
            require(QFileInfo(d.byIdPath).canonicalFilePath() ==
                        QFileInfo(d.path).canonicalFilePath(),
                    "a by-id name leads to the device's node");
        }
        // Attribute files of up to 300 bytes are written, so reported attributes must be cut to
        // 256.
        for (const QString* text :
             {&d.vendorId, &d.productId, &d.manufacturer, &d.product, &d.serialNumber})
            require(text->size() <= AttributeLimit, "attributes are short");
        require(!d.description().isEmpty(), "every device has a description");
    }
    // The reported names must match the expected ones as sets, with none missing and none extra.
    require(reported == expected.reported, "exactly the ttys with a device are reported");
    return 0;
}
