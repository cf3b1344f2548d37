// SPDX-License-Identifier: GPL-3.0-or-later
#include "FakeSerialSystem.h"
#include "NetworkPortDialog.h"
#include "Orbex_d.h"
#include "PortMap.h"
#include "SerialPortsDialog.h"
#include "Wait.h"

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The ports dialog on a fake sysfs and /dev, with its own port map.
class PortsDialog : public ::testing::Test {
protected:
    void SetUp() override {
        PortMap map(mapFile);
        map.assign(6, "/dev/serial/by-id/usb-old-adapter"); // a device that is away
        ASSERT_TRUE(map.save());
        dialog = std::make_unique<SerialPortsDialog>(
            nullptr, SerialDeviceScanner(system.sys(), system.dev()), mapFile);
        dialog->show();
    }

    // Each row as "COM device".
    QStringList rows() const {
        QStringList list;
        QTableWidget* table = dialog->table();
        for (int row = 0; row < table->rowCount(); ++row)
            list << comBox(row)->currentText() + " " +
                        table->item(row, SerialPortsDialog::Device)->text();
        return list;
    }
    QComboBox* comBox(int row) const {
        return qobject_cast<QComboBox*>(dialog->table()->cellWidget(row, SerialPortsDialog::Com));
    }
    int rowOf(const QString& device) const {
        return int(rows().indexOf(QRegularExpression(".* " + QRegularExpression::escape(device))));
    }
    // A key on a row's COM box, as the user picks a number with the keyboard.
    void pressOnRow(const QString& device, Qt::Key key) {
        const int row = rowOf(device);
        ASSERT_GE(row, 0) << device.toStdString();
        const QPointer<QComboBox> before = comBox(row);
        before->setFocus();
        QTest::keyClick(before, key);
        // The rows are rebuilt after the choice, with new boxes.
        ASSERT_TRUE(waitFor([&] { return !before || comBox(row) != before; }));
    }

    QByteArray mapText() const {
        QFile file(mapFile);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // Clicks a row, as the user chooses a line.
    void clickRow(const QString& device) {
        const int row = rowOf(device);
        ASSERT_GE(row, 0) << device.toStdString();
        QTableWidget* table = dialog->table();
        const QRect cell = table->visualItemRect(table->item(row, SerialPortsDialog::Device));
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cell.center());
    }
    void clickButton(const char* name) {
        auto* button = dialog->findChild<QPushButton*>(name);
        ASSERT_TRUE(button);
        ASSERT_TRUE(button->isEnabled()) << name;
        QTest::mouseClick(button, Qt::LeftButton);
    }
    NetworkPortDialog* networkDialog() const {
        NetworkPortDialog* found = nullptr;
        waitFor([&] {
            found = dialog->findChild<NetworkPortDialog*>();
            return found && found->isVisible();
        });
        return found;
    }
    // Keys into the focused field, then Tab to the next one.
    static void typeAndTab(const QString& text) {
        QWidget* field = QApplication::focusWidget();
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(field, text);
        QTest::keyClick(field, Qt::Key_Tab);
    }

    FakeSerialSystem system;
    const QString mapFile = system.root() + "/ports.ini";
    std::unique_ptr<SerialPortsDialog> dialog;
};

TEST_F(PortsDialog, ListsEveryDeviceWithItsNumberAndTheNumbersOfAbsentDevices) {
    EXPECT_EQ(rows(), (QStringList{"com2 Uno (ttyACM0)", "com1 On-board serial port (ttyS0)",
                                   "com3 On-board serial port (ttyS2)",
                                   "com4 FT232R USB UART (ttyUSB0)", "com6 not present"}));
    QTableWidget* table = dialog->table();
    const int usb = rowOf("FT232R USB UART (ttyUSB0)");
    EXPECT_EQ(table->item(usb, SerialPortsDialog::Path)->text(), system.dev() + "/ttyUSB0");
    EXPECT_TRUE(table->item(usb, SerialPortsDialog::ById)->text().endsWith("A50285BI-if00"));
    EXPECT_EQ(table->item(usb, SerialPortsDialog::Driver)->text(), "ftdi_sio");
    EXPECT_EQ(table->item(usb, SerialPortsDialog::UsbId)->text(), "0403:6001");
    EXPECT_EQ(table->item(usb, SerialPortsDialog::Serial)->text(), "A50285BI");
    EXPECT_EQ(table->item(usb, SerialPortsDialog::InUse)->text(), QString());
    // The new devices' numbers were written to the map.
    PortMap map(mapFile);
    map.load();
    EXPECT_EQ(map.path(4), table->item(usb, SerialPortsDialog::ById)->text());
}

TEST_F(PortsDialog, GivesADeviceAnotherNumberAndFreesTheNumberOfAnAbsentOne) {
    // ttyS2 takes com2 from the modem, which gets the lowest free number.
    pressOnRow("On-board serial port (ttyS2)", Qt::Key_Up);
    EXPECT_EQ(rows(), (QStringList{"com3 Uno (ttyACM0)", "com1 On-board serial port (ttyS0)",
                                   "com2 On-board serial port (ttyS2)",
                                   "com4 FT232R USB UART (ttyUSB0)", "com6 not present"}));
    pressOnRow("not present", Qt::Key_Home); // "none"
    EXPECT_EQ(rows().size(), 4);
    PortMap map(mapFile);
    map.load();
    EXPECT_EQ(map.path(2), system.dev() + "/ttyS2");
    EXPECT_EQ(map.path(6), QString());
}

TEST_F(PortsDialog, NoneFreesAPresentDeviceForGoodAndKeepsTheUsersLines) {
    QFile file(mapFile);
    ASSERT_TRUE(file.open(QIODevice::Append));
    file.write("# the bench adapter\n[unknown]\n");
    file.close();
    pressOnRow("FT232R USB UART (ttyUSB0)", Qt::Key_Home); // "none"
    dialog->refresh();                                     // as when a device comes or goes
    EXPECT_TRUE(rows().contains("none FT232R USB UART (ttyUSB0)"))
        << rows().join(", ").toStdString();
    file.open(QIODevice::ReadOnly);
    const QByteArray text = file.readAll();
    EXPECT_TRUE(text.contains("# the bench adapter\n[unknown]\n")) << text.constData();
    EXPECT_TRUE(text.contains("ignore=" + QFile::encodeName(system.dev()))) << text.constData();
}

TEST_F(PortsDialog, FollowsDevicesAsTheyComeAndGo) {
    system.plugUsb("ttyUSB1", "1-3", "067b", "2303", "Prolific", "USB-Serial Controller", "X1",
                   "pl2303");
    EXPECT_TRUE(waitFor([&] { return rowOf("USB-Serial Controller (ttyUSB1)") >= 0; }, 5000));
    EXPECT_TRUE(rows().contains("com5 USB-Serial Controller (ttyUSB1)"));
    system.unplug("ttyUSB0");
    EXPECT_TRUE(waitFor([&] { return rows().contains("com4 not present"); }, 5000));
}

// Tab leaves the table for the controls after it, the COM choosers among them.
TEST_F(PortsDialog, TabReachesTheComChoosers) {
    QApplication::setActiveWindow(dialog.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
    ASSERT_GT(dialog->table()->rowCount(), 0);
    dialog->table()->setFocus();
    ASSERT_TRUE(waitFor([&] { return dialog->table()->hasFocus(); }));
    QList<QWidget*> reached;
    for (int i = 0; i < 10 && !reached.contains(comBox(0)); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        reached << QApplication::focusWidget();
    }
    EXPECT_TRUE(reached.contains(comBox(0)));
}

// console=ttyS0: marked, left without a number (com1 goes to the next
// device), and where ORBEX_COM7 points at a device its row says so.
TEST_F(PortsDialog, MarksTheConsoleAndShowsWhatTheEnvironmentGives) {
    system.setConsoles("ttyS0", "ttyS0                -W- (EC p a)    4:64");
    qputenv("ORBEX_COM7", (system.dev() + "/ttyACM0").toLocal8Bit());
    dialog = std::make_unique<SerialPortsDialog>(
        nullptr, SerialDeviceScanner(system.sys(), system.dev()), system.root() + "/fresh.ini");
    qunsetenv("ORBEX_COM7");
    EXPECT_EQ(rows(),
              (QStringList{"com1 Uno (ttyACM0); com7 by ORBEX_COM7",
                           "none On-board serial port (ttyS0), system console",
                           "com3 On-board serial port (ttyS2)", "com2 FT232R USB UART (ttyUSB0)"}));
    const int onBoard = rowOf("On-board serial port (ttyS2)");
    EXPECT_EQ(dialog->table()->item(onBoard, SerialPortsDialog::Driver)->text(),
              "on-board serial port");
}

// The top line tells the chosen port's state by the map as it is now.
TEST_F(PortsDialog, TheStateLineFollowsTheMapAtOnce) {
    QTemporaryDir config;
    const QByteArray previous = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    PortMap map(PortMap::defaultFilePath());
    map.assign(6, "/dev/serial/by-id/usb-old-adapter");
    ASSERT_TRUE(map.save());
    TOrbex driver;
    driver.setPortName("com6");
    dialog = std::make_unique<SerialPortsDialog>(
        &driver, SerialDeviceScanner(system.sys(), system.dev()), PortMap::defaultFilePath());
    auto* state = dialog->findChild<QLabel*>("PortState");
    EXPECT_TRUE(state->text().startsWith("com6 is /dev/serial/by-id/usb-old-adapter."))
        << state->text().toStdString();

    pressOnRow("FT232R USB UART (ttyUSB0)", Qt::Key_Down); // com5
    pressOnRow("FT232R USB UART (ttyUSB0)", Qt::Key_Down); // com6, taken from the old adapter
    const QString byId = system.dev() + "/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00";
    EXPECT_TRUE(state->text().startsWith("com6 is " + byId + ".")) << state->text().toStdString();
    dialog.reset();
    qputenv("XDG_CONFIG_HOME", previous);
}

// A line on the network, added with the keyboard alone: every field has a
// name, the file gets the line, and the user's own lines stay.
TEST_F(PortsDialog, AddsANetworkPortByKeyboardAndKeepsTheUsersLines) {
    QFile file(mapFile);
    ASSERT_TRUE(file.open(QIODevice::Append));
    file.write("# the rack in room 3\n");
    file.close();
    QApplication::setActiveWindow(dialog.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
    QTest::keyClick(dialog.get(), Qt::Key_A, Qt::AltModifier); // "&Add network port..."
    NetworkPortDialog* add = networkDialog();
    ASSERT_TRUE(add);
    for (const char* name : {"Host", "Port", "Protocol", "Number"}) {
        QWidget* field = add->findChild<QWidget*>(name);
        ASSERT_TRUE(field) << name;
        EXPECT_FALSE(
            QAccessible::queryAccessibleInterface(field)->text(QAccessible::Name).isEmpty())
            << name;
    }
    ASSERT_TRUE(
        waitFor([&] { return QApplication::focusWidget() == add->findChild<QLineEdit*>("Host"); }));
    typeAndTab("fd00::5"); // brackets added
    typeAndTab("4002");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down); // raw TCP
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), add->findChild<QComboBox*>("Number"));
    EXPECT_EQ(add->findChild<QComboBox*>("Number")->currentText(), "com5"); // the lowest free
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    ASSERT_TRUE(waitFor([&] { return rows().contains("com5 [fd00::5]:4002 (network)"); }))
        << rows().join(", ").toStdString();
    const QByteArray text = mapText();
    EXPECT_TRUE(text.contains("com5=tcp://[fd00::5]:4002\n")) << text.constData();
    EXPECT_TRUE(text.contains("# the rack in room 3\n")) << text.constData();
    EXPECT_TRUE(text.contains("com6=/dev/serial/by-id/usb-old-adapter\n")) << text.constData();
}

// A malformed host is refused with the accepted forms, and nothing is written.
TEST_F(PortsDialog, RefusesAMalformedHostWithTheAcceptedForms) {
    const QByteArray before = mapText();
    clickButton("AddNetworkPort");
    NetworkPortDialog* add = networkDialog();
    ASSERT_TRUE(add);
    for (const char* host : {"rack 3", "[fd00::5", "::1]", "rack/3"}) {
        auto* field = add->findChild<QLineEdit*>("Host");
        field->setFocus();
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(field, host);
        QTest::keyClick(field, Qt::Key_Return);
        auto* problem = add->findChild<QLabel*>("Problem");
        EXPECT_TRUE(problem->isVisible()) << host;
        EXPECT_TRUE(problem->text().contains("Write tcp://HOST:PORT or rfc2217://HOST:PORT"))
            << problem->text().toStdString();
        EXPECT_TRUE(add->isVisible()) << host;
    }
    EXPECT_EQ(mapText(), before);
}

// A port out of range is refused with a message, as typed (70000 does not
// become 7000); changing a field clears an old complaint; a number that an
// ORBEX_COMn variable sets is not offered first.
TEST_F(PortsDialog, RefusesAPortOutOfRangeAsTypedAndClearsTheComplaintOnAChange) {
    qputenv("ORBEX_COM5", "/dev/pts/998");
    clickButton("AddNetworkPort");
    qunsetenv("ORBEX_COM5");
    NetworkPortDialog* add = networkDialog();
    ASSERT_TRUE(add);
    auto* number = add->findChild<QComboBox*>("Number");
    EXPECT_EQ(number->currentText(), "com7"); // com5 is set aside, com6 held
    EXPECT_EQ(number->itemText(4), "com5 (ORBEX_COM5 is /dev/pts/998)");

    const QByteArray before = mapText();
    auto* host = add->findChild<QLineEdit*>("Host");
    auto* port = add->findChild<QLineEdit*>("Port");
    auto* problem = add->findChild<QLabel*>("Problem");
    const struct {
        const char* port;
        const char* says;
    } cases[] = {{"70000", "\"70000\""}, {"0", "\"0\""}, {"4o01", "\"4o01\""}, {"", "\"\""}};
    QTest::keyClicks(host, "rack-3");
    for (const auto& test : cases) {
        port->setFocus();
        QTest::keyClick(port, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(port, Qt::Key_Delete);
        QTest::keyClicks(port, test.port);
        EXPECT_EQ(port->text(), test.port);
        QTest::keyClick(port, Qt::Key_Return);
        EXPECT_TRUE(problem->isVisible()) << test.port;
        EXPECT_TRUE(problem->text().contains("from 1 to 65535, not " + QString(test.says)))
            << problem->text().toStdString();
        EXPECT_TRUE(add->isVisible()) << test.port;
    }
    EXPECT_EQ(mapText(), before);

    // A bad host's complaint goes when the host is corrected.
    QTest::keyClick(port, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(port, "4001");
    EXPECT_FALSE(problem->isVisible());
    host->setFocus();
    QTest::keyClick(host, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(host, "rack 3");
    QTest::keyClick(host, Qt::Key_Return);
    EXPECT_TRUE(problem->isVisible());
    QTest::keyClick(host, Qt::Key_Backspace);
    QTest::keyClick(host, Qt::Key_Backspace);
    QTest::keyClicks(host, "-3");
    EXPECT_FALSE(problem->isVisible());
    QTest::keyClick(host, Qt::Key_Return);
    ASSERT_TRUE(waitFor([&] { return rows().contains("com7 rack-3:4001 (network)"); }))
        << rows().join(", ").toStdString();
}

// Edit moves a line to a number that another holds only once the user
// confirmed; Remove frees its number.
TEST_F(PortsDialog, EditsAndRemovesANetworkPort) {
    PortMap map(mapFile);
    map.load();
    map.assign(7, "rfc2217://rack-3:4001");
    ASSERT_TRUE(map.save());
    dialog->refresh();
    clickRow("rack-3:4001 (network)");
    clickButton("EditNetworkPort");
    NetworkPortDialog* edit = networkDialog();
    ASSERT_TRUE(edit);
    EXPECT_EQ(edit->findChild<QLineEdit*>("Host")->text(), "rack-3");
    EXPECT_EQ(edit->findChild<QLineEdit*>("Port")->text(), "4001");
    EXPECT_EQ(edit->portName(), "rfc2217://rack-3:4001");
    auto* number = edit->findChild<QComboBox*>("Number");
    EXPECT_EQ(number->currentText(), "com7");
    number->setFocus();
    QTest::keyClick(number, Qt::Key_Up); // com6, held by the adapter that is away
    EXPECT_EQ(number->currentText(), "com6 (replaces /dev/serial/by-id/usb-old-adapter)");

    // No keeps the dialog and the file; Yes replaces.
    const QByteArray before = mapText();
    for (const QMessageBox::StandardButton answer : {QMessageBox::No, QMessageBox::Yes}) {
        QTest::keyClick(number, Qt::Key_Return);
        QMessageBox* confirm = nullptr;
        ASSERT_TRUE(waitFor([&] {
            confirm = edit->findChild<QMessageBox*>("ReplaceConfirmation");
            return confirm && confirm->isVisible();
        }));
        QTest::mouseClick(confirm->button(answer), Qt::LeftButton);
        if (answer == QMessageBox::No) {
            ASSERT_TRUE(waitFor([&] { return !confirm->isVisible(); }));
            EXPECT_TRUE(edit->isVisible());
            EXPECT_EQ(mapText(), before);
            number->setFocus();
        }
    }
    ASSERT_TRUE(waitFor([&] { return rows().contains("com6 rack-3:4001 (network)"); }))
        << rows().join(", ").toStdString();
    EXPECT_FALSE(rows().contains("com6 not present"));
    EXPECT_FALSE(mapText().contains("com7=")) << mapText().constData();

    clickRow("rack-3:4001 (network)");
    clickButton("RemoveNetworkPort");
    ASSERT_TRUE(waitFor([&] { return rowOf("rack-3:4001 (network)") < 0; }));
    EXPECT_FALSE(mapText().contains("rack-3")) << mapText().constData();
    // Edit and Remove are for network lines only.
    clickRow("FT232R USB UART (ttyUSB0)");
    EXPECT_FALSE(dialog->findChild<QPushButton*>("EditNetworkPort")->isEnabled());
    EXPECT_FALSE(dialog->findChild<QPushButton*>("RemoveNetworkPort")->isEnabled());
}

// A unit of the orbexd service in the map has its row, named after the unit;
// it can be removed but not edited as a host and port.
TEST_F(PortsDialog, AUnitOfTheServiceHasARowThatCanBeRemoved) {
    PortMap map(mapFile);
    map.load();
    map.assign(8, "orbexd:rack-3?monitor");
    ASSERT_TRUE(map.save());
    dialog->refresh();
    ASSERT_TRUE(rows().contains("com8 rack-3 (orbexd, monitor)"))
        << rows().join(", ").toStdString();
    clickRow("rack-3 (orbexd, monitor)");
    EXPECT_FALSE(dialog->findChild<QPushButton*>("EditNetworkPort")->isEnabled());
    clickButton("RemoveNetworkPort");
    ASSERT_TRUE(waitFor([&] { return rowOf("rack-3 (orbexd, monitor)") < 0; }));
    EXPECT_FALSE(mapText().contains("orbexd")) << mapText().constData();
}

// ORBEX_COMN replaces the map's entry: the map's row says so, and the path
// used has a row of its own, which the map cannot renumber.
TEST_F(PortsDialog, ShowsWhereTheEnvironmentOverridesTheMap) {
    qputenv("ORBEX_COM1", "/dev/pts/999");
    qputenv("ORBEX_COM3", "rfc2217://rack-3:4001");
    dialog->refresh();
    qunsetenv("ORBEX_COM1");
    qunsetenv("ORBEX_COM3");
    EXPECT_EQ(rows(),
              (QStringList{"com2 Uno (ttyACM0)",
                           "com1 On-board serial port (ttyS0); overridden by ORBEX_COM1 "
                           "(/dev/pts/999)",
                           "com3 On-board serial port (ttyS2); overridden by ORBEX_COM3 "
                           "(rfc2217://rack-3:4001)",
                           "com4 FT232R USB UART (ttyUSB0)", "com6 not present",
                           "com1 from ORBEX_COM1", "com3 rack-3:4001 (network), from ORBEX_COM3"}))
        << rows().join("\n").toStdString();
    const int row = rowOf("from ORBEX_COM1");
    EXPECT_EQ(dialog->table()->item(row, SerialPortsDialog::Path)->text(), "/dev/pts/999");
    EXPECT_FALSE(comBox(row)->isEnabled());
    // A network line from the environment is not the map's to edit.
    clickRow("rack-3:4001 (network), from ORBEX_COM3");
    EXPECT_FALSE(dialog->findChild<QPushButton*>("EditNetworkPort")->isEnabled());
}

} // namespace
