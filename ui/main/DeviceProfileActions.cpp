// SPDX-License-Identifier: GPL-3.0-or-later
#include "DeviceProfileActions.h"

#include "BoundBars.h"
#include "ChoiceWriter.h"
#include "CommandTable.h"
#include "DeviceModels.h"
#include "DeviceText.h"
#include "Errors.h"
#include "Orbex_d.h"
#include "ParameterIndex.h"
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

// The caption a setting has in the window, in the window's translation
// context: a bar's from the bars' table, the others' below; the property name
// where the window shows none.
struct Caption {
    int index;
    const char* text;
};
constexpr Caption Captions[] = {
    {ParameterIndex::antiflicker, QT_TRANSLATE_NOOP("TForm1", "Anti-Flicker Level :")},
    {ParameterIndex::formatimage, QT_TRANSLATE_NOOP("TForm1", "Output Standard")},
    {ParameterIndex::numberexitaim, QT_TRANSLATE_NOOP("TForm1", "Color Test Pattern")},
    {ParameterIndex::oasp, QT_TRANSLATE_NOOP("TForm1", "Under/Over Scan")},
    {ParameterIndex::possentrysog, QT_TRANSLATE_NOOP("TForm1", "SOG Input")},
    {ParameterIndex::loadingentry, QT_TRANSLATE_NOOP("TForm1", "H. Sync Load")},
    {ParameterIndex::hsmooth, QT_TRANSLATE_NOOP("TForm1", "Horizontal Smooth")},
    {ParameterIndex::genlockwanted, QT_TRANSLATE_NOOP("TForm1", "Output Rate")},
    {ParameterIndex::outsignal, QT_TRANSLATE_NOOP("TForm1", "RGB/YUV Output")},
    {ParameterIndex::rgbi, QT_TRANSLATE_NOOP("TForm1", "Computer Input")},
    {ParameterIndex::chgtgensig, QT_TRANSLATE_NOOP("TForm1", "Genlock Sync. Load")},
};

QString caption(int index) {
    if (const char* bar = boundBarCaption(index))
        return QCoreApplication::translate("TForm1", bar);
    for (const Caption& c : Captions)
        if (c.index == index) // a label's trailing " :" is no part of the name
            return QCoreApplication::translate("TForm1", c.text).remove(QLatin1String(" :"));
    return CommandTable::propertyName(index);
}

QString fileFilter() {
    return DeviceProfileActions::tr("Device settings (*.profile);;All files (*)");
}

// Tall enough for every row where the screen allows, so no row hides.
void fitRows(QTableWidget* table) {
    table->resizeColumnsToContents();
    table->resizeRowsToContents();
    int height = table->horizontalHeader()->sizeHint().height() + 2 * table->frameWidth();
    for (int row = 0; row < table->rowCount(); ++row)
        height += table->rowHeight(row);
    int width = table->verticalHeader()->width() + 2 * table->frameWidth();
    for (int column = 0; column < table->columnCount(); ++column)
        width += table->columnWidth(column);
    const QScreen* screen = QGuiApplication::primaryScreen();
    const int room = screen ? screen->availableGeometry().height() * 2 / 3 : height;
    table->setMinimumSize(width, std::min(height, room));
    table->horizontalHeader()->setStretchLastSection(true);
}

} // namespace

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
    m_deadline->setSingleShot(true);
    connect(m_deadline, &QTimer::timeout, this, &DeviceProfileActions::showOutcome);
    connect(&m_driver, &TOrbex::reported, this, &DeviceProfileActions::reported);
}

QString DeviceProfileActions::withProfileSuffix(const QString& path) {
    return QFileInfo(path).suffix().isEmpty() ? path + QStringLiteral(".profile") : path;
}

void DeviceProfileActions::warn(const QString& text) {
    QMessageBox::warning(m_window, tr("Device settings"), text);
}

bool DeviceProfileActions::deviceReady() {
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
    const QByteArray text =
        Profile::write(Profile::reportedValues(m_driver), QDateTime::currentDateTimeUtc());
    if (const std::optional<QString> error = TextFile::write(path, text))
        warn(tr("Cannot write %1: %2").arg(path, *error));
}

void DeviceProfileActions::loadFrom(const QString& path) {
    const TextFile::Contents file = TextFile::read(path);
    if (!file.ok() || file.truncated) {
        warn(tr("Cannot read %1: %2").arg(path, file.ok() ? TextFile::tooLarge() : file.error));
        return;
    }
    std::vector<Profile::Setting> settings;
    try {
        settings = Profile::read(file.bytes);
    } catch (const Profile::ProfileError& e) {
        warn(tr("%1: %2\nNothing was sent.").arg(path, e.message()));
        return;
    }
    const Profile::Plan plan = Profile::plan(settings, Profile::reportedValues(m_driver));
    if (plan.changes.empty()) {
        QMessageBox::information(m_window, tr("Device settings"),
                                 tr("The device already has these settings."));
        return;
    }
    if (!agreed(path, plan))
        return;
    m_unanswered = plan.changes;
    m_differences.clear();
    m_sentFrom = path;
    m_deadline->start(AnswerTimeMs);
    for (const Profile::Change& c : plan.changes)
        m_writer.write(c.index, c.fileValue);
}

// The changes as a table of setting, device value and file value, and the
// lines the load skips; true when the user agrees to send them.
bool DeviceProfileActions::agreed(const QString& path, const Profile::Plan& plan) {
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
    auto* table = new QTableWidget(int(plan.changes.size()), 4, &dialog);
    table->setObjectName(QStringLiteral("ProfileChangesTable"));
    table->setHorizontalHeaderLabels(
        {tr("Setting"), tr("Name"), tr("Device value"), tr("File value")});
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->verticalHeader()->hide();
    for (int row = 0; row < int(plan.changes.size()); ++row) {
        const Profile::Change& c = plan.changes[static_cast<std::size_t>(row)];
        const QStringList cells{caption(c.index), CommandTable::propertyName(c.index),
                                QString::number(c.deviceValue), QString::number(c.fileValue)};
        for (int column = 0; column < 4; ++column)
            table->setItem(row, column, new QTableWidgetItem(cells[column]));
    }
    fitRows(table);
    layout->addWidget(table);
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
    return dialog.exec() == QDialog::Accepted;
}

// The first report of a sent value answers it, as for orbexctl's restore.
void DeviceProfileActions::reported(int index) {
    const auto sent = std::find_if(m_unanswered.begin(), m_unanswered.end(),
                                   [index](const Profile::Change& c) { return c.index == index; });
    if (sent == m_unanswered.end())
        return;
    const quint32 got = m_driver.value(index);
    if (got != sent->fileValue)
        m_differences << tr("%1 (%2): the device set %3, not %4")
                             .arg(caption(index), CommandTable::propertyName(index))
                             .arg(got)
                             .arg(sent->fileValue);
    m_unanswered.erase(sent);
    if (m_unanswered.empty()) {
        m_deadline->stop();
        // Not inside the driver's reception: the box runs an event loop.
        QTimer::singleShot(0, this, &DeviceProfileActions::showOutcome);
    }
}

void DeviceProfileActions::showOutcome() {
    for (const Profile::Change& c : m_unanswered)
        m_differences << tr("%1 (%2): the device did not report it within %3 ms")
                             .arg(caption(c.index), CommandTable::propertyName(c.index))
                             .arg(AnswerTimeMs);
    m_unanswered.clear();
    if (m_differences.isEmpty())
        return;
    const QString text =
        tr("The device did not take every value of %1:\n%2")
            .arg(QFileInfo(m_sentFrom).fileName(), m_differences.join(QLatin1Char('\n')));
    m_differences.clear();
    warn(text);
}
