// Saving and loading device settings from the main window's File menu.
#include "MainWindowFixture.h"
#include "MessageBoxAnswer.h"
#include "ModalAnswers.h"
#include "Wait.h"

#include <QAction>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

namespace {

class DeviceProfiles : public MainWindowFixture {
protected:
    // A type 64 device that reported these values.
    void connectDevice() {
        reply("DEV64");
        for (const char* line : {"HP128", "VP128", "BLK64", "OFMT1", "FRZ1", "REFS127"})
            reply(line);
        sent.clear();
    }
    QString writeProfile(const QByteArray& text) {
        const QString path = dir.filePath("unit.profile");
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
        return path;
    }
    QTemporaryDir dir;
};

// The shown table, row by row: setting, device value, file value.
QList<QStringList> tableRows(QDialog* dialog) {
    QList<QStringList> rows;
    auto* table = dialog->findChild<QTableWidget*>("ProfileChangesTable");
    if (!table)
        return rows;
    for (int r = 0; r < table->rowCount(); ++r)
        rows << QStringList{table->item(r, 0)->text(), table->item(r, 1)->text(),
                            table->item(r, 2)->text()};
    return rows;
}

void pressButton(QDialog* dialog, QDialogButtonBox::StandardButton which) {
    QTest::mouseClick(dialog->findChild<QDialogButtonBox*>()->button(which), Qt::LeftButton);
}

TEST_F(DeviceProfiles, TheFileMenuOffersSaveAndLoadBeforeExit) {
    QStringList texts;
    for (QAction* action : form->File1->actions())
        if (!action->isSeparator())
            texts << action->text();
    EXPECT_EQ(texts, QStringList({"Save device settings...", "Load device settings...", "&Exit"}));
}

TEST_F(DeviceProfiles, LoadingShowsWhatDiffersAndSendsOnlyAfterTheUserAgrees) {
    connectDevice();
    const QString path = writeProfile("hPos=140\nvPos=128\nblackLevel=70\nfreeze=0\n");
    for (const bool agree : {false, true}) {
        QList<QStringList> shown;
        QString notes;
        ModalAnswers<QDialog> answers({[&](QDialog* dialog) {
            shown = tableRows(dialog);
            if (auto* label = dialog->findChild<QLabel*>("ProfileNotes"))
                notes = label->text();
            pressButton(dialog, agree ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel);
        }});
        form->loadDeviceSettingsFrom(path);
        EXPECT_EQ(answers.count(), 1);
        EXPECT_EQ(shown, QList<QStringList>({{"hPos", "128", "140"}, {"blackLevel", "64", "70"}}));
        EXPECT_EQ(notes, "line 4: freeze skipped: never sent by a restore");
        EXPECT_EQ(sent, agree ? QByteArrayList({"140h", "70k"}) : QByteArrayList()) << agree;
    }
}

TEST_F(DeviceProfiles, ABadProfileIsRefusedWithItsLineAndNothingIsSent) {
    connectDevice();
    const QString path = writeProfile("hPos=140\n\nvPos=256\n");
    MessageBoxAnswer box(MessageBoxAnswer::closeBox());
    form->loadDeviceSettingsFrom(path);
    ASSERT_TRUE(waitFor([&] { return box.seen().shown; }));
    EXPECT_TRUE(box.seen().text.contains("line 3: vPos")) << box.seen().text.toStdString();
    EXPECT_TRUE(sent.isEmpty());
}

TEST_F(DeviceProfiles, SavingWritesTheReportedValuesAsAProfile) {
    connectDevice();
    const QString path = dir.filePath("saved.profile");
    form->saveDeviceSettingsTo(path);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = file.readAll().split('\n');
    EXPECT_TRUE(lines.contains("# model: Orbex Gamma (device type 64)"));
    EXPECT_TRUE(lines.contains("hPos=128"));
    EXPECT_TRUE(lines.contains("blackLevel=64"));
    EXPECT_TRUE(lines.contains("# freeze=1"));
    EXPECT_TRUE(lines.contains("# glkscp=127")); // no genlock on this model
    // Loading it back finds nothing to change.
    MessageBoxAnswer box(MessageBoxAnswer::closeBox());
    form->loadDeviceSettingsFrom(path);
    ASSERT_TRUE(waitFor([&] { return box.seen().shown; }));
    EXPECT_EQ(box.seen().text, "The device already has these settings.");
    EXPECT_TRUE(sent.isEmpty());
}

TEST_F(DeviceProfiles, WithoutADeviceBothItemsOnlySaySo) {
    for (QAction* item : {form->SaveDeviceSettings, form->LoadDeviceSettings}) {
        MessageBoxAnswer box(MessageBoxAnswer::closeBox());
        item->trigger();
        ASSERT_TRUE(waitFor([&] { return box.seen().shown; }));
        EXPECT_EQ(box.seen().text, "No device is connected.");
    }
    EXPECT_TRUE(sent.isEmpty());
}

} // namespace
