// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "PortMap.h"
#include "SerialDevices.h"

#include <QDialog>

class QLabel;
class QTableWidget;
class QTimer;
class TOrbex;

// Every serial device found, with its COM number, paths, driver, USB ids and
// strings, and whether another process holds it; the user gives a device
// another COM number or frees one. The list follows devices as they come and
// go; the top line tells the chosen port's state.
class SerialPortsDialog : public QDialog {
    Q_OBJECT
public:
    SerialPortsDialog(TOrbex* driver, SerialDeviceScanner scanner, QString mapFile,
                      QWidget* parent = nullptr);

    QTableWidget* table() const { return m_table; }
    // Reads the devices and the map afresh.
    void refresh();

    // Table columns.
    enum Column { Com, Device, Path, ById, Driver, UsbId, Manufacturer, Product, Serial, InUse };

    // The port map changed here.
    Q_SIGNAL void mapChanged();

private:
    void showState();
    void addRow(const QString& path, const SerialDeviceInfo* device, std::optional<int> number);
    void renumber(const QString& path, int number); // 0 frees

    TOrbex* m_driver;
    SerialDeviceScanner m_scanner;
    QString m_mapFile;
    QLabel* m_state;
    QTableWidget* m_table;
    QTimer* m_settle; // devices come with several file events
};
