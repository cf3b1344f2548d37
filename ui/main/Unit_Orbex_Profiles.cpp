// Device profiles from the File menu: the device's settings saved to a file,
// and a file's settings sent to the device once the user has seen what
// changes.
#include "Unit_Orbex.h"

#include "CommandTable.h"
#include "Orbex_d.h"
#include "Profile.h"
#include "UnitRR_UTILS.h"

#include <QAction>
#include <QDateTime>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSaveFile>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// The two filters are separated by ";;" as Qt's file dialogs expect, and the first one is
// preselected in both the save and the load dialog.
const QString FileFilter = TForm1::tr("Device settings (*.profile);;All files (*)");

// Every message about profiles goes through here, so all of them share one window title.
void warn(QWidget* parent, const QString& text) {
    QMessageBox::warning(parent, TForm1::tr("Device settings"), text);
}

// The changes as a table of setting, device value and file value, and the
// lines the load skips; true when the user agrees to send them.
bool agreed(QWidget* parent, const Profile::Plan& plan) {
    // The dialog lives on the stack and runs modally; the table, labels and buttons are its
    // children and go away with it when the function returns.
    QDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("ProfileChanges"));
    dialog.setWindowTitle(TForm1::tr("Load device settings"));
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(new QLabel(TForm1::tr("These settings differ from the device's:"), &dialog));
    // There is one row per change and three fixed columns, in the same order as the header labels
    // and the cells filled below.
    auto* table = new QTableWidget(int(plan.changes.size()), 3, &dialog);
    table->setObjectName(QStringLiteral("ProfileChangesTable"));
    table->setHorizontalHeaderLabels(
        {TForm1::tr("Setting"), TForm1::tr("Device value"), TForm1::tr("File value")});
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->verticalHeader()->hide();
    for (int row = 0; row < int(plan.changes.size()); ++row) {
        const Profile::Change& c = plan.changes[static_cast<std::size_t>(row)];
        // Each row shows the setting's property name and the two values as plain decimal numbers,
        // for example "12" on the device against "15" in the file.
        const QStringList cells{CommandTable::propertyName(c.index), QString::number(c.deviceValue),
                                QString::number(c.fileValue)};
        for (int column = 0; column < 3; ++column)
            table->setItem(row, column, new QTableWidgetItem(cells[column]));
    }
    table->resizeColumnsToContents();
    layout->addWidget(table);
    // The notes label appears only when the plan skipped lines; each note gets a line of its own.
    if (!plan.notes.isEmpty()) {
        auto* notes = new QLabel(plan.notes.join(QLatin1Char('\n')), &dialog);
        notes->setObjectName(QStringLiteral("ProfileNotes"));
        layout->addWidget(notes);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    // The Ok button is relabelled, so the user sees that accepting sends values to the device.
    buttons->button(QDialogButtonBox::Ok)->setText(TForm1::tr("&Send"));
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    // Only an accept counts as agreement; Cancel, Escape or closing the window all return false.
    return dialog.exec() == QDialog::Accepted;
}

} // namespace

// Both actions land in front of Exit1 in the order given, and the separator then sits between them
// and Exit1. Each click runs through guardedSlot.
void TForm1::buildProfiles() {
    SaveDeviceSettings = new QAction(tr("Save device settings..."), this);
    SaveDeviceSettings->setObjectName(QStringLiteral("SaveDeviceSettings"));
    LoadDeviceSettings = new QAction(tr("Load device settings..."), this);
    LoadDeviceSettings->setObjectName(QStringLiteral("LoadDeviceSettings"));
    File1->insertActions(Exit1, {SaveDeviceSettings, LoadDeviceSettings});
    File1->insertSeparator(Exit1);
    connect(SaveDeviceSettings, &QAction::triggered, this,
            guardedSlot(this, &TForm1::SaveDeviceSettingsClick));
    connect(LoadDeviceSettings, &QAction::triggered, this,
            guardedSlot(this, &TForm1::LoadDeviceSettingsClick));
}

// Both menu handlers check this before a file dialog opens, so nothing is read from or written to
// an unknown model.
bool TForm1::deviceReady() {
    if (DeviceModels::isKnown(Orbex_D->deviceType()))
        return true;
    warn(this, tr("No device is connected."));
    return false;
}

void TForm1::SaveDeviceSettingsClick() {
    if (!deviceReady())
        return;
    const QString path =
        QFileDialog::getSaveFileName(this, tr("Save device settings"), QString(), FileFilter);
    // An empty path means the user cancelled the dialog.
    if (!path.isEmpty())
        saveDeviceSettingsTo(path);
}

void TForm1::LoadDeviceSettingsClick() {
    if (!deviceReady())
        return;
    const QString path =
        QFileDialog::getOpenFileName(this, tr("Load device settings"), QString(), FileFilter);
    if (!path.isEmpty())
        loadDeviceSettingsFrom(path);
}

void TForm1::saveDeviceSettingsTo(const QString& path) {
    // The steps short-circuit: no write happens after a failed open, and no commit after a failed
    // write. Because QSaveFile replaces the target only on commit, a failure at any step leaves an
    // existing file unchanged, and errorString reports that step.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(Profile::write(Profile::reportedValues(*Orbex_D),
                                  QDateTime::currentDateTimeUtc())) < 0 ||
        !file.commit())
        warn(this, tr("Cannot write %1: %2").arg(path, file.errorString()));
}

void TForm1::loadDeviceSettingsFrom(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        warn(this, tr("Cannot read %1: %2").arg(path, file.errorString()));
        return;
    }
    std::vector<Profile::Setting> settings;
    // A file that cannot be parsed stops the load before the device's values are even compared.
    try {
        settings = Profile::read(file.readAll());
    } catch (const Profile::ProfileError& e) {
        warn(this, tr("%1: %2\nNothing was sent.").arg(path, e.message()));
        return;
    }
    // The plan compares the file's settings with the values the device last reported; an empty
    // change list means they already agree.
    const Profile::Plan plan = Profile::plan(settings, Profile::reportedValues(*Orbex_D));
    if (plan.changes.empty()) {
        QMessageBox::information(this, tr("Device settings"),
                                 tr("The device already has these settings."));
        return;
    }
    if (!agreed(this, plan))
        return;
    // Changes are written one at a time, in plan order, each with the file's value.
    for (const Profile::Change& c : plan.changes)
        Orbex_D->writeValue(c.index, c.fileValue);
}
