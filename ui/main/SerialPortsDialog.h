// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "PortMap.h"
#include "SerialDevices.h"

#include <QDialog>

class QLabel;
class QPushButton;
class QTableWidget;
class QTimer;
class TOrbex;

// Every serial device found, with its COM number, paths, driver, USB ids and
// strings, and whether another process holds it; the user gives a device
// another COM number or frees one. Lines on the network are added, edited
// and removed here too. Where $ORBEX_COMN replaces the map's entry, the row
// shows the path used. The list follows devices as they come and go; the top
// line tells the chosen port's state.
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

    // Opens the network port dialog for a new line, or for the current row's line.
    void addNetworkPort();
    void editNetworkPort();
    void removeNetworkPort();

private:
    void showState();
    // `number` is the COM number's chooser's; `note` follows the device's
    // text, `text` replaces it when given.
    void addRow(const QString& path, const SerialDeviceInfo* device, std::optional<int> number,
                const QString& note, const QString& text = {});
    void addEnvironmentRows(const QList<SerialDeviceInfo>& devices);
    void renumber(const QString& path, int number); // 0 frees
    // The network line of the current row in the map; empty for any other row.
    QString currentNetworkName() const;
    void openNetworkDialog(const QString& name, int number);
    void changed(const PortMap& map);
    void updateButtons();
    void fitColumns();

    TOrbex* m_driver;
    SerialDeviceScanner m_scanner;
    QString m_mapFile;
    QLabel* m_state;
    QTableWidget* m_table;
    QTimer* m_settle; // devices come with several file events
    QPushButton* m_edit;
    QPushButton* m_remove;
};
