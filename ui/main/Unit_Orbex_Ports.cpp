// SPDX-License-Identifier: GPL-3.0-or-later
#include "Unit_Orbex.h"

#include "ComPort.h"
#include "Debug.h"
#include "Errors.h"
#include "GlobalHotKey.h"
#include "NetworkLine.h"
#include "OrbexVersion.h"
#include "Orbex_d.h"
#include "PortMap.h"
#include "PortNotice.h"
#include "PortResolver.h"
#include "SerialDevices.h"
#include "SerialPortsDialog.h"

#include <QCursor>
#include <QEvent>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QStatusBar>
#include <QToolButton>
#include <algorithm>
#include <optional>

namespace {
constexpr int DebugShortcut = 16429; // Ctrl+Insert

struct PortItem {
    const char* settingsName; // the line in the settings file
    const char* portName;     // the name handed to the driver
};
constexpr std::array<PortItem, 10> PortItems = {{
    {"com1", "com1"},
    {"com2", "com2"},
    {"com3", "com3"},
    {"com4", "com4"},
    {"com5", "com5"},
    {"com6", "com6"},
    {"com7", "com7"},
    {"com8", "com8"},
    {"com9", "com9"},
    {"com10", "\\\\.\\com10"},
}};

// What a port name stands for, for the COM menu's second column: the device
// found there, a network line, a path set by hand, or "not present".
QString deviceText(const QString& path, const QList<SerialDeviceInfo>& devices) {
    if (NetworkLine::isNetworkName(path))
        return NetworkLine::description(path);
    const QString canonical = QFileInfo(path).canonicalFilePath();
    for (const SerialDeviceInfo& device : devices)
        if (device.matches(path) ||
            (!canonical.isEmpty() && QFileInfo(device.path).canonicalFilePath() == canonical))
            return device.description();
    // A UART placeholder's node exists without hardware behind it.
    if (!canonical.isEmpty() && !canonical.startsWith(QLatin1String("/dev/ttyS")))
        return path;
    return TForm1::tr("not present");
}

// The device text with why the chosen port does not open, where it does not
// say so already.
QString withProblem(const QString& text, const QString& problem) {
    if (problem.isEmpty() || text == problem)
        return text;
    return text + QStringLiteral(", ") + problem;
}

// The settings file's first line; nothing when the file is missing,
// unreadable or empty. Read before the signal handling runs: a FIFO in its
// place must not hold the start.
std::optional<QString> readFirstSettingsLine(RewrittenFile& file) {
    const QByteArray head = file.read().bytes;
    if (head.isEmpty())
        return std::nullopt;
    const auto end =
        std::find_if(head.cbegin(), head.cend(), [](char c) { return c == '\r' || c == '\n'; });
    return QString::fromUtf8(head.left(end - head.cbegin()));
}

// Mouse movement over the status bar arms the debug hot key.
class StatusBarWatcher : public QObject {
public:
    explicit StatusBarWatcher(TForm1* form) : QObject(form), m_form(form) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::MouseMove)
            m_form->StatusBarMouseMove();
        return QObject::eventFilter(watched, event);
    }

private:
    TForm1* m_form;
};
} // namespace

void TForm1::InitMainWindow() {
    StatusPanels[3]->setText(tr("Software") + QStringLiteral(": ") +
                             QStringLiteral(ORBEX_PRODUCT_VERSION));
    // Devices seen for the first time get their COM numbers before a port opens.
    numberNewDevices();
    ShowPortDevices();

    const std::optional<QString> line = readFirstSettingsLine(settingsFile);
    new PortNotice(this, !line); // before the first port opens
    if (line) {
        for (int i = 0; i < int(PortItems.size()); ++i)
            if (*line == QLatin1String(PortItems[i].settingsName)) {
                selectPort(i);
                break;
            }
    } else {
        selectPort(0);
    }

    DebugHotKey = new GlobalHotKey(this);
    DebugHotKey->setHotKey(DebugShortcut);
    DebugHotKey->setActive(false);
    DebugHotKey->OnKeyDown = [this](QObject*, int, Qt::KeyboardModifiers) { go_go_debug(); };
    // The panels are widgets of their own: they report movement too.
    auto* watcher = new StatusBarWatcher(this);
    StatusBar->setMouseTracking(true);
    StatusBar->installEventFilter(watcher);
    for (QLabel* panel : StatusPanels) {
        panel->setMouseTracking(true);
        panel->installEventFilter(watcher);
    }

    UpdateToolHints();
}

void TForm1::selectPort(int item, PortKeeper::Choice choice) {
    // A device plugged in since the start keeps the number the menu showed it.
    if (choice == PortKeeper::Choice::ByUser)
        numberNewDevices();
    Orbex_D->setPortName(QLatin1String(PortItems[item].portName), choice);
    COMItems[item]->setChecked(true);
    setWindowTitle(
        tr("Veltrane remote control.  Port: %1").arg(QLatin1String(PortItems[item].settingsName)));
    ShowPortStatus();
}

void TForm1::COM1Click() {
    selectPort(0, PortKeeper::Choice::ByUser);
}
void TForm1::COM2Click() {
    selectPort(1, PortKeeper::Choice::ByUser);
}
void TForm1::COM3Click() {
    selectPort(2, PortKeeper::Choice::ByUser);
}
void TForm1::COM4Click() {
    selectPort(3, PortKeeper::Choice::ByUser);
}
void TForm1::COM5Click() {
    selectPort(4, PortKeeper::Choice::ByUser);
}
void TForm1::COM6Click() {
    selectPort(5, PortKeeper::Choice::ByUser);
}
void TForm1::COM7Click() {
    selectPort(6, PortKeeper::Choice::ByUser);
}
void TForm1::COM8Click() {
    selectPort(7, PortKeeper::Choice::ByUser);
}
void TForm1::COM9Click() {
    selectPort(8, PortKeeper::Choice::ByUser);
}
void TForm1::COM10Click() {
    selectPort(9, PortKeeper::Choice::ByUser);
}

void TForm1::ShowPortStatus() {
    // A network line is named by its host and port, whatever COM number stands for it.
    const QString network = NetworkLine::description(Orbex_D->portKeeper().path());
    StatusPanels[2]->setText(network.isEmpty() ? tr("Communication : RS-232 ") + QLatin1Char('(') +
                                                     Orbex_D->PortName() + QLatin1Char(')')
                                               : tr("Communication : ") + network);
    StatusPanels[2]->setToolTip(StatusPanels[2]->text() + QLatin1Char('\n') +
                                Orbex_D->portKeeper().stateText());
}

void TForm1::buildPortChoice() {
    Serialport1->addSeparator();
    SerialPorts1 = Serialport1->addAction(tr("Serial &ports..."));
    SerialPorts1->setObjectName(QStringLiteral("SerialPorts1"));
    connect(SerialPorts1, &QAction::triggered, this, guardedSlot(this, &TForm1::SerialPortsClick));
    connect(Serialport1, &QMenu::aboutToShow, this, guardedSlot(this, &TForm1::ShowPortDevices));
    // The panel's text is the driver's PortName, which comes back with the port.
    connect(Orbex_D, &TOrbex::portStateChanged, this, guardedSlot(this, &TForm1::ShowPortStatus));
}

// Gives devices seen for the first time their COM numbers and keeps them in
// the port map.
void TForm1::numberNewDevices() {
    // The map as the driver last read it.
    PortMap map = Orbex_D->portKeeper().resolver().map();
    if (map.assignNewDevices(withoutConsoles(deviceScanner.scan())) && map.save())
        Orbex_D->reloadPortMap();
}

// Shows beside each COM item what it stands for, new devices at the numbers
// they will get when a port is chosen: opening a menu writes no file. The
// captions before the tab stay as they are.
void TForm1::ShowPortDevices() {
    const QList<SerialDeviceInfo> devices = deviceScanner.scan();
    PortMap map = Orbex_D->portKeeper().resolver().map();
    map.assignNewDevices(withoutConsoles(devices));
    const PortResolver resolver(std::move(map));
    for (int i = 0; i < int(PortItems.size()); ++i) {
        const QString caption = COMItems[i]->text().section(QLatin1Char('\t'), 0, 0);
        const QString problem =
            COMItems[i]->isChecked() ? Orbex_D->portKeeper().problemInBrief() : QString();
        COMItems[i]->setText(
            caption + QLatin1Char('\t') +
            withProblem(deviceText(resolver.path(QLatin1String(PortItems[i].portName)), devices),
                        problem));
    }
}

void TForm1::SerialPortsClick() {
    auto* dialog = findChild<SerialPortsDialog*>();
    if (!dialog) {
        dialog = new SerialPortsDialog(Orbex_D, deviceScanner, PortMap::defaultFilePath(), this);
        connect(dialog, &SerialPortsDialog::mapChanged, this,
                guardedSlot(this, &TForm1::ShowPortDevices));
    }
    dialog->refresh();
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
}

void TForm1::UpdateToolHints() {
    // Buttons tied to an action (freeze) keep the action's hint.
    for (const auto& [button, item] : ToolButtonItems) {
        button->setToolTip(item->text().remove(QLatin1Char('&')));
        // The picture has no text: the name is the hint, but a name that
        // changes is read out each time, so the About button, whose hint
        // follows the alternating model titles, keeps one plain name.
        const QString name = item == AboutQM40 ? tr("About") : button->toolTip();
        if (button->accessibleName() != name)
            button->setAccessibleName(name);
    }
}

void TForm1::StatusBarMouseMove() {
    if (DebugHotKey)
        DebugHotKey->setActive(true);
}

// Disarms the hot key unless the pointer rests on the status bar.
void TForm1::disarmDebugHotKey() {
    if (!DebugHotKey)
        return;
    QWidget* child = childAt(mapFromGlobal(QCursor::pos()));
    while (child && child->parentWidget() != this)
        child = child->parentWidget();
    if (child != StatusBar)
        DebugHotKey->setActive(false);
}

void TForm1::go_go_debug() {
    emit consoleRequested();
    if (!Form_debug)
        return;
    Form_debug->show();
    Form_debug->raise();
    Form_debug->activateWindow();
}

// Writes the checked port (by RewrittenFile's rule: a failed write leaves the
// previous file whole, a file the user could not read or may not write is
// left alone); the window closes anyway.
void TForm1::FormClose() {
    QByteArray lines;
    for (int i = 0; i < int(PortItems.size()); ++i)
        if (COMItems[i]->isChecked())
            lines += QByteArray(PortItems[i].settingsName) + "\r\n";
    settingsFile.write(lines);
}
