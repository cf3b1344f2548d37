// SPDX-License-Identifier: GPL-3.0-or-later
#include "SerialPortsDialog.h"

#include "Orbex_d.h"
#include "PortDiagnosis.h"
#include "PortResolver.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <unistd.h>

namespace {
constexpr int SettleMs = 300;

// The device, and the COM number that $ORBEX_COMN gives it over the map.
QString deviceText(const QString& path, const SerialDeviceInfo* device) {
    QString text = device ? device->description() : SerialPortsDialog::tr("not present");
    for (int number = 1; number <= PortMap::PortCount; ++number) {
        const QString forced = PortResolver::environmentPath(number);
        const bool here =
            device ? device->matches(forced) || (QFileInfo(forced).canonicalFilePath() ==
                                                     QFileInfo(device->path).canonicalFilePath() &&
                                                 QFileInfo::exists(forced))
                   : forced == path;
        if (!forced.isEmpty() && here)
            text +=
                QStringLiteral("; ") + SerialPortsDialog::tr("com%1 by ORBEX_COM%1").arg(number);
    }
    return text;
}

QString heldBy(const QString& path) {
    QStringList names;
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
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_state);
    layout->addWidget(m_table, 1);
    layout->addWidget(note);
    layout->addWidget(buttons);
    resize(1100, 320);

    // Device nodes come and go in /dev (inotify: nothing runs meanwhile).
    auto* watcher = new QFileSystemWatcher(this);
    const QString devRoot = QFileInfo(m_scanner.devRoot()).absoluteFilePath();
    for (const QString& dir : {devRoot, devRoot + QStringLiteral("/serial/by-id")})
        if (QFileInfo(dir).isDir())
            watcher->addPath(dir);
    m_settle->setSingleShot(true);
    m_settle->setInterval(SettleMs);
    connect(watcher, &QFileSystemWatcher::directoryChanged, m_settle, qOverload<>(&QTimer::start));
    connect(m_settle, &QTimer::timeout, this, &SerialPortsDialog::refresh);
    if (m_driver)
        connect(m_driver, &TOrbex::portStateChanged, this, &SerialPortsDialog::showState);
    refresh();
}

void SerialPortsDialog::showState() {
    m_state->setText(m_driver ? m_driver->portKeeper().stateText() : QString());
}

void SerialPortsDialog::refresh() {
    PortMap map(m_mapFile);
    map.load();
    const QList<SerialDeviceInfo> devices = m_scanner.scan();
    if (map.assignNewDevices(withoutConsoles(devices)) && map.save() && m_driver)
        m_driver->reloadPortMap();
    m_table->setRowCount(0);
    for (const SerialDeviceInfo& device : devices)
        addRow(device.stablePath(), &device, map.numberOf(device));
    // Numbers whose device is away can be freed too.
    for (int number = 1; number <= PortMap::PortCount; ++number) {
        const QString path = map.path(number);
        const bool present = std::any_of(devices.cbegin(), devices.cend(),
                                         [&](const auto& d) { return d.matches(path); });
        if (!path.isEmpty() && !present)
            addRow(path, nullptr, number);
    }
    m_table->resizeColumnsToContents();
    m_table->setCurrentCell(-1, -1);
    showState();
}

void SerialPortsDialog::addRow(const QString& path, const SerialDeviceInfo* device,
                               std::optional<int> number) {
    const int row = m_table->rowCount();
    m_table->insertRow(row);
    auto* com = new QComboBox(m_table);
    com->addItem(tr("none"));
    for (int n = 1; n <= PortMap::PortCount; ++n)
        com->addItem(QStringLiteral("com%1").arg(n));
    com->setCurrentIndex(number.value_or(0));
    connect(com, &QComboBox::activated, this, [this, path](int index) { renumber(path, index); });
    m_table->setCellWidget(row, Com, com);
    const QString usbId = device && !device->vendorId.isEmpty()
                              ? device->vendorId + QLatin1Char(':') + device->productId
                              : QString();
    const QStringList texts = {{},
                               deviceText(path, device),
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
    if (number > 0)
        map.assign(number, path);
    else
        map.ignore(path);
    map.save();
    if (m_driver)
        m_driver->reloadPortMap(); // the state line follows at once
    emit mapChanged();
    // Later, not from inside the combo box's own signal: the rows are rebuilt.
    QTimer::singleShot(0, this, &SerialPortsDialog::refresh);
}
