// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "SerialDevices.h"

#include <QDir>
#include <QFile>
#include <QList>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <utility>

// A small sysfs and /dev as the kernel and udev lay them out: a USB serial
// adapter, a USB modem, on-board UARTs (one of them a placeholder without
// hardware) and a virtual terminal.
class FakeSerialSystem {
public:
    // Builds the standard layout: three on-board UARTs share one platform device with a serial8250
    // driver link, and ttyS1 differs from ttyS0 and ttyS2 only by its type value. tty0 gets a
    // class entry alone, and the two USB devices are plugged as a test would plug them.
    FakeSerialSystem() {
        addDevice("devices/platform/serial8250", {}, "serial8250");
        addTty("ttyS0", "devices/platform/serial8250", "4");
        addTty("ttyS1", "devices/platform/serial8250", "0");
        addTty("ttyS2", "devices/platform/serial8250", "4");
        mkdir("sys/class/tty/tty0"); // no device behind it
        plugUsb("ttyUSB0", "1-1", "0403", "6001", "FTDI", "FT232R USB UART", "A50285BI",
                "ftdi_sio");
        plugUsb("ttyACM0", "1-2", "2341", "0043", "Arduino", "Uno", "7563", "cdc_acm");
    }

    QString sys() const { return m_dir.filePath("sys"); }
    QString dev() const { return m_dir.filePath("dev"); }
    QString root() const { return m_dir.path(); }
    // Builds a fresh scanner over the temporary sys and dev on each call, so a scan after plugUsb
    // or unplug sees the tree as it is now and nothing of the real system.
    QList<SerialDeviceInfo> scan() const { return SerialDeviceScanner(sys(), dev()).scan(); }

    // A USB device with its interface; ttyUSB has one level more (the port).
    void plugUsb(const QString& tty, const QString& usb, const char* vendor, const char* product,
                 const char* maker, const char* name, const char* serial, const char* driver) {
        // The device hangs under one fixed USB bus; for example, usb "1-1" gives
        // devices/pci0000:00/usb1/1-1.
        const QString device = "devices/pci0000:00/usb1/" + usb;
        // The identity attributes sit on the USB device itself, which gets no driver link; the
        // driver goes on the interface or port below it.
        addDevice(device,
                  {{"idVendor", vendor},
                   {"idProduct", product},
                   {"manufacturer", maker},
                   {"product", name},
                   {"serial", serial}},
                  nullptr);
        // For "1-1" the interface is 1-1/1-1:1.0; ttyUSB0 then ends at 1-1:1.0/ttyUSB0, while
        // ttyACM0 stays on the interface.
        QString port = device + "/" + usb + ":1.0";
        if (tty.startsWith("ttyUSB"))
            port += "/" + tty;
        addDevice(port, {}, driver);
        addTty(tty, port, nullptr);
        // The spaces are replaced after the fields are filled in, so "FTDI", "FT232R USB UART" and
        // "A50285BI" give usb-FTDI_FT232R_USB_UART_A50285BI-if00.
        const QString byId =
            QStringLiteral("usb-%1_%2_%3-if00").arg(maker, name, serial).replace(' ', '_');
        mkdir("dev/serial/by-id");
        // The target is relative: from dev/serial/by-id, ../../ttyUSB0 resolves to dev/ttyUSB0.
        QFile::link("../../" + tty, m_dir.filePath("dev/serial/by-id/" + byId));
    }
    // The kernel's console on these ttys, as sysfs and /proc/consoles tell it.
    void setConsoles(const QByteArray& sysActive, const QByteArray& procConsoles) {
        // Each file gets a trailing newline from write, as kernel and proc files end.
        mkdir("sys/class/tty/console");
        write("sys/class/tty/console/active", sysActive);
        mkdir("proc");
        write("proc/consoles", procConsoles);
    }
    QString proc() const { return m_dir.filePath("proc"); }

    // Removes only the class entry, the by-id links ending in this tty and the dev file; the
    // device directories and driver links under sys stay.
    void unplug(const QString& tty) {
        QDir(m_dir.filePath("sys/class/tty/" + tty)).removeRecursively();
        for (const QFileInfo& link :
             QDir(dev() + "/serial/by-id").entryInfoList(QDir::Files | QDir::System))
            if (link.symLinkTarget().endsWith("/" + tty))
                QFile::remove(link.absoluteFilePath());
        QFile::remove(dev() + "/" + tty);
    }

private:
    void mkdir(const QString& path) { QDir(m_dir.path()).mkpath(path); }
    // ASSERT_TRUE in a void function returns early on failure and fails the test. An empty text
    // still writes one newline.
    void write(const QString& path, const QByteArray& text) {
        QFile file(m_dir.filePath(path));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text + '\n');
    }
    // Each attribute becomes one file. A non-null driver gets a shared directory under
    // sys/bus/any/drivers, and the device's "driver" link points there, so two devices with one
    // driver share it.
    void addDevice(const QString& path,
                   const QList<std::pair<const char*, const char*>>& attributes,
                   const char* driver) {
        mkdir("sys/" + path);
        for (const auto& [name, value] : attributes)
            write("sys/" + path + "/" + name, value);
        if (driver) {
            mkdir(QStringLiteral("sys/bus/any/drivers/") + driver);
            QFile::link(m_dir.filePath(QStringLiteral("sys/bus/any/drivers/") + driver),
                        m_dir.filePath("sys/" + path + "/driver"));
        }
    }
    // A null type writes no type file. dev/<tty> is a regular file, so the scanner finds it by
    // name only.
    void addTty(const QString& tty, const QString& device, const char* type) {
        mkdir("sys/class/tty/" + tty);
        // Unlike the by-id links, this link uses an absolute target inside the temporary
        // directory.
        QFile::link(m_dir.filePath("sys/" + device),
                    m_dir.filePath("sys/class/tty/" + tty + "/device"));
        if (type)
            write("sys/class/tty/" + tty + "/type", type);
        mkdir("dev");
        write("dev/" + tty, {});
    }

    // Removes the whole tree when the fixture is destroyed.
    QTemporaryDir m_dir;
};
