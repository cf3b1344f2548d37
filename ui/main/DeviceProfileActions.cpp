// SPDX-License-Identifier: GPL-3.0-or-later
#include "DeviceProfileActions.h"

#include "ChoiceWriter.h"
#include "CommandTable.h"
#include "DeviceModels.h"
#include "DeviceText.h"
#include "Errors.h"
#include "Orbex_d.h"
#include "SettingTexts.h"
#include "TextFile.h"

#include <QAction>
#include <QCoreApplication>
#include <QDateTime>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

namespace {

QString fileFilter() {
    return DeviceProfileActions::tr("Device settings (*.profile);;All files (*)");
}

// Tall enough for every row where the screen allows, so no row hides.
void fitRows(QTableWidget* table) {
    // Columns and rows are sized to their contents first, so the sums below measure the real
    // cells.
    table->resizeColumnsToContents();
    table->resizeRowsToContents();
    int height = table->horizontalHeader()->sizeHint().height() + 2 * table->frameWidth();
    for (int row = 0; row < table->rowCount(); ++row)
        height += table->rowHeight(row);
    int width = table->verticalHeader()->width() + 2 * table->frameWidth();
    for (int column = 0; column < table->columnCount(); ++column)
        width += table->columnWidth(column);
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Without a screen nothing caps the height. For example, ten rows of 30 plus a 25 header and a
    // frame of 1 give 327; a screen with 900 available caps at 600, so 327 stays.
    const int room = screen ? screen->availableGeometry().height() * 2 / 3 : height;
    table->setMinimumSize(width, std::min(height, room));
    // Stretching is turned on only after measuring, so the widths summed above are the contents'
    // own.
    table->horizontalHeader()->setStretchLastSection(true);
}

} // namespace

// The actions and the timer are parented to this object, which is itself parented to the window.
DeviceProfileActions::DeviceProfileActions(TOrbex& driver, ChoiceWriter& writer, QWidget* window,
                                           QMenu* menu, QAction* before)
    : QObject(window), m_driver(driver), m_writer(writer), m_window(window),
      m_save(new QAction(tr("&Save device settings..."), this)),
      m_load(new QAction(tr("&Load device settings..."), this)), m_deadline(new QTimer(this)) {
    m_save->setObjectName(QStringLiteral("SaveDeviceSettings"));
    m_load->setObjectName(QStringLiteral("LoadDeviceSettings"));
    menu->insertActions(before, {m_save, m_load});
    menu->insertSeparator(before);
    connect(m_save, &QAction::triggered, this,
            [this] { ErrorReport::guarded([this] { saveClicked(); }); });
    connect(m_load, &QAction::triggered, this,
            [this] { ErrorReport::guarded([this] { loadClicked(); }); });
    // The deadline fires once, AnswerTimeMs after a send, unless every sent value is reported
    // first.
    m_deadline->setSingleShot(true);
    connect(m_deadline, &QTimer::timeout, this, &DeviceProfileActions::showOutcome);
    connect(&m_driver, &TOrbex::reported, this, &DeviceProfileActions::reported);
}

QString DeviceProfileActions::withProfileSuffix(const QString& path) {
    // Only the file name's suffix counts: "unitA" gets ".profile", while "unitA.txt" is kept as it
    // is.
    return QFileInfo(path).suffix().isEmpty() ? path + QStringLiteral(".profile") : path;
}

void DeviceProfileActions::warn(const QString& text) {
    QMessageBox::warning(m_window, tr("Device settings"), text);
}

bool DeviceProfileActions::deviceReady() {
    // Only a known device type counts as connected; otherwise the user is warned and the caller
    // stops.
    if (DeviceModels::isKnown(m_driver.deviceType()))
        return true;
    warn(tr("No device is connected."));
    return false;
}

void DeviceProfileActions::saveClicked() {
    if (!deviceReady())
        return;
    QFileDialog dialog(m_window, tr("Save device settings"), QString(), fileFilter());
    dialog.setObjectName(QStringLiteral("SaveDeviceSettingsDialog"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("profile"));
    // The accepted dialog may still hand back no file; the suffix is added in case the chosen name
    // lacks one.
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
        saveTo(withProfileSuffix(dialog.selectedFiles().first()));
}

void DeviceProfileActions::loadClicked() {
    if (!deviceReady())
        return;
    const QString path =
        QFileDialog::getOpenFileName(m_window, tr("Load device settings"), QString(), fileFilter());
    if (!path.isEmpty())
        loadFrom(path);
}

void DeviceProfileActions::saveTo(const QString& path) {
    // The profile holds the values the driver last reported, stamped with the current UTC time.
    const QByteArray text =
        Profile::write(Profile::reportedValues(m_driver), QDateTime::currentDateTimeUtc());
    if (const std::optional<QString> error = TextFile::write(path, text))
        warn(tr("Cannot write %1: %2").arg(path, *error));
}

void DeviceProfileActions::loadFrom(const QString& path) {
    const TextFile::Contents file = TextFile::read(path);
    // A file longer than the read limit is refused, not loaded in part.
    if (!file.ok() || file.truncated) {
        warn(tr("Cannot read %1: %2").arg(path, file.ok() ? TextFile::tooLarge() : file.error));
        return;
    }
    std::vector<Profile::Setting> settings;
    // A malformed profile stops the load before anything is written.
    try {
        settings = Profile::read(file.bytes);
    } catch (const Profile::ProfileError& e) {
        warn(tr("%1: %2\nNothing was sent.").arg(path, e.message()));
        return;
    }
    // Each plan compares the file's settings with the driver's values at the moment it is made.
    const auto planNow = [&] { return Profile::plan(settings, Profile::reportedValues(m_driver)); };
    const Profile::Plan shown = planNow();
    // The user sees the first plan; cancelling, or finding nothing to change, ends the load.
    if (nothingToChange(shown) || !agreed(path, shown))
        return;
    // The device may have changed while the user read the list: what is sent
    // is worked out from its values when the user agrees.
    const Profile::Plan plan = planNow();
    // The device may have gone or caught up while the dialog was open, so it is checked again.
    if (!deviceReady() || nothingToChange(plan))
        return;
    // This replaces any earlier send's state: values still unanswered from it are dropped without
    // a report, and the deadline restarts.
    m_unanswered = plan.changes;
    m_differences.clear();
    m_sentFrom = path;
    m_deadline->start(AnswerTimeMs);
    for (const Profile::Change& c : plan.changes)
        m_writer.write(c.index, c.fileValue);
}

bool DeviceProfileActions::nothingToChange(const Profile::Plan& plan) {
    if (!plan.changes.empty())
        return false;
    QMessageBox::information(m_window, tr("Device settings"),
                             tr("The device already has these settings."));
    return true;
}

// The changes, each as the window shows the setting and its values with the
// property's name beside it and a mark where it changes what goes on air,
// and the lines the load skips; true when the user agrees to send them.
bool DeviceProfileActions::agreed(const QString& path, const Profile::Plan& plan) {
    // The dialog lives on the stack; the widgets made as its children go with it.
    QDialog dialog(m_window);
    dialog.setObjectName(QStringLiteral("ProfileChanges"));
    dialog.setWindowTitle(tr("Load device settings"));
    auto* layout = new QVBoxLayout(&dialog);
    auto* heading = new QLabel(
        tr("These settings in %1 differ from those of the %2:")
            .arg(QFileInfo(path).fileName(), DeviceText::modelName(m_driver.deviceType())),
        &dialog);
    heading->setObjectName(QStringLiteral("ProfileHeading"));
    heading->setToolTip(path);
    layout->addWidget(heading);
    // There is one row per change and three columns: the change, the property name and the on-air
    // mark.
    auto* table = new QTableWidget(int(plan.changes.size()), 3, &dialog);
    table->setObjectName(QStringLiteral("ProfileChangesTable"));
    table->setHorizontalHeaderLabels({tr("Change"), tr("Name"), tr("On air")});
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->verticalHeader()->hide();
    for (int row = 0; row < int(plan.changes.size()); ++row) {
        const Profile::Change& c = plan.changes[static_cast<std::size_t>(row)];
        const bool onAir = SettingTexts::onAir(c.index);
        const QStringList cells{SettingTexts::changeLine(c.index, c.deviceValue, c.fileValue),
                                CommandTable::propertyName(c.index),
                                onAir ? tr("on air") : QString()};
        for (int column = 0; column < 3; ++column)
            table->setItem(row, column, new QTableWidgetItem(cells[column]));
        // Only on-air rows carry the tooltip; the other third cells stay empty.
        if (onAir)
            table->item(row, 2)->setToolTip(tr("Changes what goes on air"));
    }
    fitRows(table);
    layout->addWidget(table);
    // Skipped lines are listed only when the plan has any.
    if (!plan.notes.isEmpty()) {
        auto* notes = new QLabel(plan.notes.join(QLatin1Char('\n')), &dialog);
        notes->setObjectName(QStringLiteral("ProfileNotes"));
        layout->addWidget(notes);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QPushButton* send = buttons->button(QDialogButtonBox::Ok);
    send->setText(tr("&Send"));
    // Enter cancels: sending takes a deliberate click or Alt+S.
    send->setAutoDefault(false);
    send->setDefault(false);
    buttons->button(QDialogButtonBox::Cancel)->setDefault(true);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    // exec() runs a nested event loop, so driver reports can arrive while the user reads the list.
    return dialog.exec() == QDialog::Accepted;
}

// The first report of a sent value answers it, as for orbexctl's restore.
void DeviceProfileActions::reported(int index) {
    // Each report answers only the first unanswered change with that index.
    const auto sent = std::find_if(m_unanswered.begin(), m_unanswered.end(),
                                   [index](const Profile::Change& c) { return c.index == index; });
    if (sent == m_unanswered.end())
        return;
    const quint32 got = m_driver.value(index);
    // A value the device reports differently is recorded with both numbers; the change still
    // counts as answered.
    if (got != sent->fileValue)
        m_differences << tr("%1 (%2): the device set %3, not %4")
                             .arg(SettingTexts::name(index), CommandTable::propertyName(index))
                             .arg(got)
                             .arg(sent->fileValue);
    m_unanswered.erase(sent);
    // Once the last change is answered, the deadline stops and the outcome is shown on the next
    // event loop pass.
    if (m_unanswered.empty()) {
        m_deadline->stop();
        // Not inside the driver's reception: the box runs an event loop.
        QTimer::singleShot(0, this, &DeviceProfileActions::showOutcome);
    }
}

void DeviceProfileActions::showOutcome() {
    // At the deadline, each change still unanswered gets a line of its own.
    for (const Profile::Change& c : m_unanswered)
        m_differences << tr("%1 (%2): the device did not report it within %3 ms")
                             .arg(SettingTexts::name(c.index), CommandTable::propertyName(c.index))
                             .arg(AnswerTimeMs);
    m_unanswered.clear();
    // When every value arrived as sent, nothing is shown.
    if (m_differences.isEmpty())
        return;
    const QString text =
        tr("The device did not take every value of %1:\n%2")
            .arg(QFileInfo(m_sentFrom).fileName(), m_differences.join(QLatin1Char('\n')));
    // The lines are cleared before the warning, whose box runs an event loop, so a send started
    // meanwhile begins with an empty list.
    m_differences.clear();
    warn(text);
}
