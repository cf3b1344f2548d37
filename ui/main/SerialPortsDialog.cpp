// SPDX-License-Identifier: GPL-3.0-or-later
#include "SerialPortsDialog.h"

#include "NetworkLine.h"
#include "NetworkPortDialog.h"
#include "Orbex_d.h"
#include "PortDiagnosis.h"
#include "PortResolver.h"
#include "ServiceLine.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <unistd.h>

namespace {
// Each change in the watched directories restarts the wait, so a burst of device node changes
// leads to one rescan.
constexpr int SettleMs = 300;

// Whether $ORBEX_COMN's path names this device (by either of its paths, or
// by a link to it), or, without a device, is this very path.
bool pointsAt(const QString& forced, const QString& path, const SerialDeviceInfo* device) {
    // An unset variable names nothing.
    if (forced.isEmpty())
        return false;
    if (!device)
        return forced == path;
    // A missing file resolves to an empty canonical path, so the existence check keeps a missing
    // variable path from matching a device through two empty paths.
    return device->matches(forced) ||
           (QFileInfo::exists(forced) &&
            QFileInfo(forced).canonicalFilePath() == QFileInfo(device->path).canonicalFilePath());
}

// The device, and the COM number that $ORBEX_COMN gives it over the map.
QString deviceText(const QString& path, const SerialDeviceInfo* device) {
    // Example: a device that ORBEX_COM3 points at reads "<description>; com3 by ORBEX_COM3". A
    // path with no description reads "not present".
    QString text = device ? device->description() : NetworkLine::description(path);
    if (text.isEmpty())
        text = SerialPortsDialog::tr("not present");
    for (int number = 1; number <= PortMap::PortCount; ++number)
        if (pointsAt(PortResolver::environmentPath(number), path, device))
            text +=
                QStringLiteral("; ") + SerialPortsDialog::tr("com%1 by ORBEX_COM%1").arg(number);
    return text;
}

// The map gives this row comN, but $ORBEX_COMN names another line: the
// program uses that one.
QString overriddenText(const QString& path, const SerialDeviceInfo* device,
                       std::optional<int> number) {
    // There is no note for a row without a number, for an unset variable, or for a variable that
    // names this very line.
    if (!number)
        return {};
    const QString forced = PortResolver::environmentPath(*number);
    if (forced.isEmpty() || pointsAt(forced, path, device))
        return {};
    return QStringLiteral("; ") +
           SerialPortsDialog::tr("overridden by ORBEX_COM%1 (%2)").arg(*number).arg(forced);
}

QString heldBy(const QString& path) {
    QStringList names;
    // The program's own process is left out: it holds the port it opened itself.
    for (const PortHolder& holder : portHolders(path))
        if (holder.pid != ::getpid())
            names << QStringLiteral("%1 (PID %2)").arg(holder.name).arg(holder.pid);
    return names.join(QStringLiteral(", "));
}
} // namespace

SerialPortsDialog::SerialPortsDialog(TOrbex* driver, SerialDeviceScanner scanner, QString mapFile,
                                     QWidget* parent)
    : QDialog(parent), m_driver(driver), m_scanner(std::move(scanner)),
      m_mapFile(std::move(mapFile)), m_state(new QLabel(this)), m_table(new QTableWidget(this)),
      m_settle(new QTimer(this)) {
    setObjectName(QStringLiteral("SerialPortsDialog"));
    setWindowTitle(tr("Serial ports"));
    m_state->setObjectName(QStringLiteral("PortState"));
    m_state->setWordWrap(true);
    m_state->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // The column enum ends with InUse. The header labels must stay in the enum's order.
    m_table->setColumnCount(InUse + 1);
    m_table->setHorizontalHeaderLabels({tr("COM"), tr("Device"), tr("Path"), tr("By-id name"),
                                        tr("Driver"), tr("USB id"), tr("Manufacturer"),
                                        tr("Product"), tr("Serial"), tr("In use by")});
    m_table->verticalHeader()->hide();
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setTabKeyNavigation(false); // Tab leads on to the COM choosers
    auto* note = new QLabel(
        tr("Choose a COM number for a device, or none to free it. A device seen for the first "
           "time gets the lowest free number."),
        this);
    note->setWordWrap(true);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* add = buttons->addButton(tr("&Add network port..."), QDialogButtonBox::ActionRole);
    m_edit = buttons->addButton(tr("&Edit..."), QDialogButtonBox::ActionRole);
    m_remove = buttons->addButton(tr("&Remove"), QDialogButtonBox::ActionRole);
    add->setObjectName(QStringLiteral("AddNetworkPort"));
    m_edit->setObjectName(QStringLiteral("EditNetworkPort"));
    m_remove->setObjectName(QStringLiteral("RemoveNetworkPort"));
    for (QPushButton* button : {add, m_edit, m_remove})
        button->setAutoDefault(false);
    connect(add, &QPushButton::clicked, this, &SerialPortsDialog::addNetworkPort);
    connect(m_edit, &QPushButton::clicked, this, &SerialPortsDialog::editNetworkPort);
    connect(m_remove, &QPushButton::clicked, this, &SerialPortsDialog::removeNetworkPort);
    connect(m_table, &QTableWidget::currentCellChanged, this, &SerialPortsDialog::updateButtons);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_state);
    layout->addWidget(m_table, 1);
    layout->addWidget(note);
    layout->addWidget(buttons);
    resize(1100, 320);

    // Device nodes come and go in /dev (inotify: nothing runs meanwhile).
    auto* watcher = new QFileSystemWatcher(this);
    // The by-id directory is watched too, since its links come and go with the devices. A
    // directory that does not exist is not watched.
    const QString devRoot = QFileInfo(m_scanner.devRoot()).absoluteFilePath();
    for (const QString& dir : {devRoot, devRoot + QStringLiteral("/serial/by-id")})
        if (QFileInfo(dir).isDir())
            watcher->addPath(dir);
    m_settle->setSingleShot(true);
    m_settle->setInterval(SettleMs);
    connect(watcher, &QFileSystemWatcher::directoryChanged, m_settle, qOverload<>(&QTimer::start));
    connect(m_settle, &QTimer::timeout, this, &SerialPortsDialog::refresh);
    // Without a driver, the state line stays empty and map changes are only saved.
    if (m_driver)
        connect(m_driver, &TOrbex::portStateChanged, this, &SerialPortsDialog::showState);
    refresh();
}

void SerialPortsDialog::showState() {
    m_state->setText(m_driver ? m_driver->portKeeper().stateText() : QString());
}

void SerialPortsDialog::refresh() {
    // The map is read from its file on every refresh, so changes saved elsewhere show up. Devices
    // not yet mapped, consoles left out, get numbers. Only a change that was saved reloads the
    // driver.
    PortMap map(m_mapFile);
    map.load();
    const QList<SerialDeviceInfo> devices = m_scanner.scan();
    if (map.assignNewDevices(withoutConsoles(devices)) && map.save() && m_driver)
        m_driver->reloadPortMap();
    // The table is rebuilt from scratch: present devices first, then mapped lines that match no
    // device, then environment lines.
    m_table->setRowCount(0);
    for (const SerialDeviceInfo& device : devices) {
        const std::optional<int> number = map.numberOf(device);
        addRow(device.stablePath(), &device, number,
               overriddenText(device.stablePath(), &device, number));
    }
    // Numbers whose device is away (or is on the network) can be freed too.
    for (int number = 1; number <= PortMap::PortCount; ++number) {
        const QString path = map.path(number);
        // A network name matches no device, so its row comes from this loop.
        const bool present = std::any_of(devices.cbegin(), devices.cend(),
                                         [&](const auto& d) { return d.matches(path); });
        if (!path.isEmpty() && !present)
            addRow(path, nullptr, number, overriddenText(path, nullptr, number));
    }
    addEnvironmentRows(devices);
    m_table->resizeColumnsToContents();
    // No row is current after the rebuild, so Edit and Remove stay disabled until one is picked.
    m_table->setCurrentCell(-1, -1);
    updateButtons();
    showState();
}

// A $ORBEX_COMN that names no device of the list gets a row of its own: the
// path the program uses for comN. Its number is not the map's to change.
void SerialPortsDialog::addEnvironmentRows(const QList<SerialDeviceInfo>& devices) {
    for (int number = 1; number <= PortMap::PortCount; ++number) {
        const QString forced = PortResolver::environmentPath(number);
        // A variable that names a listed device gets no row; that device's row already says so
        // through deviceText().
        const bool listed = std::any_of(devices.cbegin(), devices.cend(), [&](const auto& d) {
            return pointsAt(forced, d.stablePath(), &d);
        });
        if (forced.isEmpty() || listed)
            continue;
        QString text = NetworkLine::description(forced);
        text += (text.isEmpty() ? QString() : QStringLiteral(", ")) +
                tr("from ORBEX_COM%1").arg(number);
        // The text given replaces deviceText(), and no override note applies.
        addRow(forced, nullptr, number, QString(), text);
        // The new row is the last one. Its disabled chooser is how currentNetworkName() tells a
        // line from the environment apart.
        auto* com = qobject_cast<QComboBox*>(m_table->cellWidget(m_table->rowCount() - 1, Com));
        com->setEnabled(false);
        com->setToolTip(tr("Set by the environment variable ORBEX_COM%1").arg(number));
    }
}

void SerialPortsDialog::addRow(const QString& path, const SerialDeviceInfo* device,
                               std::optional<int> number, const QString& note,
                               const QString& text) {
    const int row = m_table->rowCount();
    m_table->insertRow(row);
    auto* com = new QComboBox(m_table);
    com->addItem(tr("none"));
    for (int n = 1; n <= PortMap::PortCount; ++n)
        com->addItem(QStringLiteral("com%1").arg(n));
    // The chooser's index equals the COM number, with 0 for "none", so a line without a number
    // shows "none".
    com->setCurrentIndex(number.value_or(0));
    // activated fires only on the user's choice, not on setCurrentIndex, so building the rows
    // renumbers nothing.
    connect(com, &QComboBox::activated, this, [this, path](int index) { renumber(path, index); });
    m_table->setCellWidget(row, Com, com);
    const QString usbId = device && !device->vendorId.isEmpty()
                              ? device->vendorId + QLatin1Char(':') + device->productId
                              : QString();
    // The texts are in column order. The first is empty for the COM column, which holds the
    // chooser, and the loop starts at Device.
    const QStringList texts = {{},
                               (text.isEmpty() ? deviceText(path, device) : text) + note,
                               device ? device->path : path,
                               device ? device->byIdPath : QString(),
                               device ? device->driverText() : QString(),
                               usbId,
                               device ? device->manufacturer : QString(),
                               device ? device->product : QString(),
                               device ? device->serialNumber : QString(),
                               device ? heldBy(device->path) : QString()};
    for (int column = Device; column <= InUse; ++column)
        m_table->setItem(row, column, new QTableWidgetItem(texts[column]));
}

void SerialPortsDialog::renumber(const QString& path, int number) {
    PortMap map(m_mapFile);
    map.load();
    // "none" frees the device for good: it gets no number by itself again.
    // A network line is only ever added by hand: it just leaves its number.
    if (number > 0)
        map.assign(number, path);
    else if (!NetworkLine::isNetworkName(path))
        map.ignore(path);
    else
        for (int n = 1; n <= PortMap::PortCount; ++n)
            if (map.path(n) == path)
                map.free(n);
    changed(map);
}

void SerialPortsDialog::changed(const PortMap& map) {
    // The order is: save the map, reload it in the driver, tell listeners, then rebuild the rows.
    map.save();
    if (m_driver)
        m_driver->reloadPortMap(); // the state line follows at once
    emit mapChanged();
    // Later, not from inside the signal of a control on a row: the rows are rebuilt.
    QTimer::singleShot(0, this, &SerialPortsDialog::refresh);
}

QString SerialPortsDialog::currentNetworkName() const {
    const int row = m_table->currentRow();
    const auto* com = row >= 0 ? qobject_cast<QComboBox*>(m_table->cellWidget(row, Com)) : nullptr;
    if (!com || !com->isEnabled()) // a line from the environment is not the map's
        return {};
    // The Path column holds the device path or the map's path; only a network name counts.
    const QString path = m_table->item(row, Path)->text();
    return NetworkLine::isNetworkName(path) ? path : QString();
}

void SerialPortsDialog::updateButtons() {
    const QString name = currentNetworkName();
    // The network port dialog knows hosts and ports; a unit of the orbexd
    // service is written in the map or ORBEX_COMn, and can be removed here.
    m_edit->setEnabled(!name.isEmpty() && !ServiceLine::isServiceName(name));
    m_remove->setEnabled(!name.isEmpty());
}

void SerialPortsDialog::addNetworkPort() {
    openNetworkDialog(QString(), 0);
}

void SerialPortsDialog::editNetworkPort() {
    const QString name = currentNetworkName();
    if (name.isEmpty())
        return;
    const auto* com = qobject_cast<QComboBox*>(m_table->cellWidget(m_table->currentRow(), Com));
    // The chooser's index is the line's COM number, or 0 for none.
    openNetworkDialog(name, com->currentIndex());
}

void SerialPortsDialog::removeNetworkPort() {
    if (const QString name = currentNetworkName(); !name.isEmpty())
        renumber(name, 0);
}

void SerialPortsDialog::openNetworkDialog(const QString& name, int number) {
    // This copy of the map only lists the holders in the dialog; the dialog does not save it.
    PortMap map(m_mapFile);
    map.load();
    auto* dialog = new NetworkPortDialog(map, name, number, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QDialog::accepted, this, [this, dialog, name, number] {
        PortMap map(m_mapFile);
        map.load();
        if (number > 0 && dialog->portName() != name)
            map.free(number); // the line edited is now another
        map.assign(dialog->number(), dialog->portName());
        changed(map);
    });
    // Opened without blocking; the dialog deletes itself once closed.
    dialog->open();
}
