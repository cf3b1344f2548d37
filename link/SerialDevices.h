// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// One serial device the system offers, as sysfs and udev describe it.
struct SerialDeviceInfo {
    QString path;     // the device node, e.g. /dev/ttyUSB0
    QString byIdPath; // the stable udev name under /dev/serial/by-id; empty when none
    QString driver;   // kernel driver, e.g. ftdi_sio, cdc_acm, serial8250
    QString vendorId; // USB ids as sysfs gives them (four hex digits); empty off USB
    QString productId;
    QString manufacturer;
    QString product;
    QString serialNumber;
    bool console = false; // the kernel writes its console here (console=ttyS0)

    // The kernel's name, e.g. ttyUSB0.
    QString name() const;
    // What a user recognises, e.g. "FT232R USB UART (ttyUSB0)", and ", system
    // console" after it where the kernel's console is on the device.
    QString description() const;
    // The driver in a user's words where the kernel's name says nothing.
    QString driverText() const;
    // The name to remember the device by: the by-id name where there is one.
    QString stablePath() const { return byIdPath.isEmpty() ? path : byIdPath; }
    // True for the on-board UARTs ttyS0 to ttyS3, which keep com1 to com4.
    std::optional<int> onBoardComNumber() const;
    bool matches(const QString& devicePath) const {
        return devicePath == path || (!byIdPath.isEmpty() && devicePath == byIdPath);
    }
};

// The devices that may get a COM number by themselves: all but the consoles.
QList<SerialDeviceInfo> withoutConsoles(QList<SerialDeviceInfo> devices);

// The ttys the kernel's console is on, as sysfs (class/tty/console/active)
// and /proc/consoles name them. Roots as the scanner's, for a fake tree.
class ConsoleTtys {
public:
    explicit ConsoleTtys(QString sysRoot = QStringLiteral("/sys"),
                         QString procRoot = QStringLiteral("/proc"));

    QStringList names() const; // e.g. "ttyS0", "tty0"
    // True when the device, by any of its paths, is a console tty.
    bool holds(const QString& devicePath) const;

private:
    QString m_sysRoot;
    QString m_procRoot;
};

// Finds the serial devices through sysfs: USB serial (ttyUSB*), USB modems
// (ttyACM*) and every other tty backed by a device, on-board UARTs only where
// the UART is really there. The roots are parameters so that a test can hand
// in a small fake tree; the process root is "proc" beside the sys root unless
// given.
class SerialDeviceScanner {
public:
    explicit SerialDeviceScanner(QString sysRoot = QStringLiteral("/sys"),
                                 QString devRoot = QStringLiteral("/dev"), QString procRoot = {});

    // Sorted by kind and number: ttyACM0, ttyS0, ttyS1, ttyUSB0, ttyUSB2, ttyUSB10.
    QList<SerialDeviceInfo> scan() const;
    QString devRoot() const { return m_devRoot; }
    ConsoleTtys consoles() const { return ConsoleTtys(m_sysRoot, m_procRoot); }

private:
    std::optional<SerialDeviceInfo> describe(const QString& name) const;

    QString m_sysRoot;
    QString m_devRoot;
    QString m_procRoot;
};
