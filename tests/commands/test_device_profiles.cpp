// SPDX-License-Identifier: GPL-3.0-or-later
// Saving and loading device settings from the main window's File menu.
#include "DeviceProfileActions.h"
#include "MainWindowFixture.h"
#include "MessageBoxAnswer.h"
#include "ModalAnswers.h"
#include "ParameterSettings.h"
#include "Profile.h"
#include "Wait.h"

#include <QAction>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>

namespace {

class DeviceProfiles : public MainWindowFixture {
protected:
    // A type 64 device that reported these values.
    void connectDevice() {
        // Reports device type 64 first, then the values the load tests compare against: hPos 128,
        // vPos 128, blackLevel 64 and freeze 1.
        reply("DEV64");
        for (const char* line : {"HP128", "VP128", "BLK64", "OFMT1", "FRZ1", "REFS127"})
            reply(line);
        // Drops what the window sent while these replies arrived, so sent holds only what a later
        // load or save causes.
        sent.clear();
    }
    QString writeProfile(const QByteArray& text) {
        // The name is always the same, so a second call replaces the file; the expected headings
        // and messages quote unit.profile.
        const QString path = dir.filePath("unit.profile");
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
        // The QFile closes when it goes out of scope here, so the text is on disk before the
        // caller loads it.
        return path;
    }
    // Holds every file a test writes and is removed with the fixture, so no test sees another's
    // files.
    QTemporaryDir dir;
};

// The shown table, row by row: the change as the window shows it, the
// property's name, the on-air mark.
QList<QStringList> tableRows(QDialog* dialog) {
    QList<QStringList> rows;
    auto* table = dialog->findChild<QTableWidget*>("ProfileChangesTable");
    // Without the table the list is empty, so the caller's comparison fails instead of
    // dereferencing null.
    if (!table)
        return rows;
    for (int r = 0; r < table->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < table->columnCount(); ++c)
            cells << table->item(r, c)->text();
        rows << cells;
    }
    return rows;
}

void pressButton(QDialog* dialog, QDialogButtonBox::StandardButton which) {
    // Clicks the button in the dialog's first button box, so the dialog closes through the
    // button's own connections, as it would for a user's click.
    QTest::mouseClick(dialog->findChild<QDialogButtonBox*>()->button(which), Qt::LeftButton);
}

TEST_F(DeviceProfiles, TheFileMenuOffersSaveAndLoadBeforeExit) {
    QStringList texts;
    // Separators are skipped, so only the item texts and their order are checked, with Exit last.
    for (QAction* action : form->File1->actions())
        if (!action->isSeparator())
            texts << action->text();
    EXPECT_EQ(texts,
              QStringList({"&Save device settings...", "&Load device settings...", "&Exit"}));
}

TEST_F(DeviceProfiles, LoadingShowsWhatDiffersAndSendsOnlyAfterTheUserAgrees) {
    connectDevice();
    const QString path = writeProfile("hPos=140\nvPos=128\nblackLevel=70\nfreeze=0\n");
    // The same file is loaded twice, refused and then accepted; answers is built anew each pass,
    // so each count is for one load.
    for (const bool agree : {false, true}) {
        QList<QStringList> shown;
        QString notes;
        QString heading;
        ModalAnswers<QDialog> answers({[&](QDialog* dialog) {
            shown = tableRows(dialog);
            heading = dialog->findChild<QLabel*>("ProfileHeading")->text();
            if (auto* label = dialog->findChild<QLabel*>("ProfileNotes"))
                notes = label->text();
            pressButton(dialog, agree ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel);
        }});
        form->deviceProfiles->loadFrom(path);
        EXPECT_EQ(answers.count(), 1);
        // The window shows the reported 128 as 0 and 140 as 12, and 64 and 70 as 0 and 6; the
        // empty third cell means neither change is on air.
        EXPECT_EQ(shown, QList<QStringList>({{"H. Pos: 0 → 12", "hPos", ""},
                                             {"Black Level: 0 → 6", "blackLevel", ""}}));
        EXPECT_EQ(heading, "These settings in unit.profile differ from those of the Orbex Gamma:");
        EXPECT_EQ(notes, "line 4: freeze skipped: never sent by a restore");
        // Only the differing values go out, in file order, each as the value followed by its
        // command letter; a cancel sends nothing.
        EXPECT_EQ(sent, agree ? QByteArrayList({"140h", "70k"}) : QByteArrayList()) << agree;
    }
}

TEST_F(DeviceProfiles, EnterInTheChangesDialogCancels) {
    connectDevice();
    const QString path = writeProfile("hPos=140\n");
    ModalAnswers<QDialog> answers(
        {[](QDialog* dialog) { QTest::keyClick(dialog, Qt::Key_Return); }});
    form->deviceProfiles->loadFrom(path);
    EXPECT_EQ(answers.count(), 1);
    EXPECT_TRUE(sent.isEmpty());
}

// Every restored setting of a type 65 device differs: all rows show at once.
TEST_F(DeviceProfiles, TheChangesTableShowsEveryRowWithoutScrolling) {
    // Only the type is reported; the test expects every restored parameter that the profile sets
    // to 1 to differ from what the window holds.
    reply("DEV65");
    const QString path = dir.filePath("all.profile");
    // The array starts zero-filled, with the type set to 65 so that the profile matches the
    // connected device.
    Profile::Values values{};
    values[CommandTable::DeviceTypeIndex] = 65;
    int restored = 0;
    // restored counts the parameters a restore sends to type 65, which is the expected row count.
    for (int i = 0; i < CommandTable::ParameterCount; ++i)
        if (ParameterSettings::restoredOn(i, 65)) {
            values[static_cast<std::size_t>(i)] = 1;
            ++restored;
        }
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The profile text comes from Profile::write, the same form a save produces.
    file.write(Profile::write(values, QDateTime::currentDateTimeUtc()));
    file.close();
    int rows = 0;
    bool scrolls = true;
    QStringList captions;
    ModalAnswers<QDialog> answers({[&](QDialog* dialog) {
        auto* table = dialog->findChild<QTableWidget*>("ProfileChangesTable");
        rows = table->rowCount();
        for (int r = 0; r < rows; ++r) {
            // The caption is the text before the first ": "; a row whose caption is only the
            // property name has no window caption and is left out of the check.
            const QString caption = table->item(r, 0)->text().section(": ", 0, 0);
            if (caption != table->item(r, 1)->text())
                captions << caption;
        }
        // A hidden vertical scroll bar means the dialog was tall enough to show every row.
        scrolls = table->verticalScrollBar()->isVisible();
        pressButton(dialog, QDialogButtonBox::Cancel);
    }});
    form->deviceProfiles->loadFrom(path);
    EXPECT_EQ(rows, restored);
    EXPECT_FALSE(scrolls);
    // Each caption is one the window shows (a label's " :" left out).
    QStringList windowTexts;
    for (auto* label : form->findChildren<QLabel*>())
        windowTexts << label->text().remove(" :");
    for (auto* box : form->findChildren<QGroupBox*>())
        windowTexts << box->title();
    for (const QString& caption : captions)
        EXPECT_TRUE(windowTexts.contains(caption)) << caption.toStdString();
    // One restored parameter, overscan, may fall back to its property name.
    EXPECT_GE(captions.size(), restored - 1); // all but overscan, which has no control
}

// The rows speak the window's language: choice texts with their blanks
// collapsed, the on-air mark, a value the device reported out of range.
TEST_F(DeviceProfiles, EachRowShowsTheChangeAsTheWindowShowsIt) {
    connectDevice();
    // 3000000002 lies beyond the range of the horizontal position bar, so its row is expected to
    // say out of range instead of showing a position.
    reply("HP3000000002"); // a bad reply: beyond the bar's range
    // The window recorded that it could not show the value; this test does not check that error.
    errors.clear();        // the bar could not show it
    const QString path = writeProfile("formatimage=2\nhPos=140\nnumberexitaim=1\n");
    QList<QStringList> shown;
    QString onAirTip;
    ModalAnswers<QDialog> answers({[&](QDialog* dialog) {
        shown = tableRows(dialog);
        if (auto* table = dialog->findChild<QTableWidget*>("ProfileChangesTable"))
            onAirTip = table->item(0, 2)->toolTip();
        pressButton(dialog, QDialogButtonBox::Cancel);
    }});
    form->deviceProfiles->loadFrom(path);
    EXPECT_EQ(answers.count(), 1);
    // Choice texts appear as the window shows them; both choice rows carry the on-air mark and the
    // position row does not.
    EXPECT_EQ(shown,
              QList<QStringList>(
                  {{"Output Standard: PAL (50 Hz) → NTSC J (59,94 Hz)", "formatimage", "on air"},
                   {"H. Pos: out of range (3000000002) → 12", "hPos", ""},
                   {"Color Test Pattern: No → Yes", "numberexitaim", "on air"}}));
    EXPECT_EQ(onAirTip, "Changes what goes on air");
    EXPECT_TRUE(sent.isEmpty());
}

// Send works the list out again from the device's values at that moment: a
// value the device took meanwhile is not sent, one it left is.
TEST_F(DeviceProfiles, SendRecomputesTheChangesFromTheDevicesValuesNow) {
    connectDevice();
    const QString path = writeProfile("hPos=140\nvPos=128\n");
    QList<QStringList> shown;
    ModalAnswers<QDialog> answers({[&](QDialog* dialog) {
        shown = tableRows(dialog);
        // While the dialog is open, hPos becomes 140, equal to the file, and vPos becomes 100, no
        // longer equal to the file's 128.
        reply("HP140"); // set on the front panel while the list was open
        reply("VP100");
        pressButton(dialog, QDialogButtonBox::Ok);
    }});
    form->deviceProfiles->loadFrom(path);
    EXPECT_EQ(answers.count(), 1);
    // The rows were taken before the new replies, when only hPos differed.
    EXPECT_EQ(shown, QList<QStringList>({{"H. Pos: 0 → 12", "hPos", ""}}));
    // Send therefore drops hPos and sends vPos alone, as 128v.
    EXPECT_EQ(sent, QByteArrayList({"128v"}));
}

TEST_F(DeviceProfiles, AfterSendingTheValuesTheDeviceSetOtherwiseAreShown) {
    connectDevice();
    const QString path = writeProfile("hPos=140\nblackLevel=70\nvPos=100\n");
    {
        ModalAnswers<QDialog> answers(
            {[](QDialog* dialog) { pressButton(dialog, QDialogButtonBox::Ok); }});
        form->deviceProfiles->loadFrom(path);
    }
    // All three differing values are sent, in file order.
    ASSERT_EQ(sent, QByteArrayList({"140h", "70k", "100v"}));
    MessageBoxAnswer box(MessageBoxAnswer::closeBox());
    reply("HP140");
    // The device reports 64 for blackLevel, not the 70 that was sent; hPos and vPos match.
    reply("BLK64"); // clamped
    reply("VP100");
    // The outcome box follows the replies, so the test waits for it.
    ASSERT_TRUE(waitFor([&] { return box.seen().shown; }));
    EXPECT_EQ(box.seen().text, "The device did not take every value of unit.profile:\n"
                               "Black Level (blackLevel): the device set 64, not 70");
}

TEST_F(DeviceProfiles, AllValuesTakenShowNothingMore) {
    connectDevice();
    const QString path = writeProfile("hPos=140\n");
    {
        ModalAnswers<QDialog> answers(
            {[](QDialog* dialog) { pressButton(dialog, QDialogButtonBox::Ok); }});
        form->deviceProfiles->loadFrom(path);
    }
    MessageBoxAnswer box(MessageBoxAnswer::closeBox());
    reply("HP140");
    // Runs pending events, so that an outcome box, had one been posted, would appear before the
    // check.
    QCoreApplication::processEvents(); // the outcome, had there been one
    EXPECT_FALSE(box.seen().shown);
}

TEST_F(DeviceProfiles, SavingANameWithoutSuffixAddsProfile) {
    connectDevice();
    ModalAnswers<QFileDialog> answers({[&](QFileDialog* dialog) {
        // Saves into the temporary directory rather than the dialog's starting one.
        dialog->setDirectory(dir.path());
        // fileNameEdit is the name field of Qt's own non-native file dialog; an ASSERT_TRUE here
        // leaves only the lambda.
        auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
        ASSERT_TRUE(name);
        QTest::keyClicks(name, "unitA");
        QTest::keyClick(name, Qt::Key_Return);
    }});
    form->deviceProfiles->saveAction()->trigger();
    EXPECT_EQ(answers.count(), 1);
    // The save adds .profile and writes no file under the bare name.
    EXPECT_TRUE(QFile::exists(dir.filePath("unitA.profile")));
    EXPECT_FALSE(QFile::exists(dir.filePath("unitA")));
    // A name that already has a suffix keeps it, even when the suffix is not .profile.
    EXPECT_EQ(DeviceProfileActions::withProfileSuffix("/x/unit.txt"), "/x/unit.txt");
}

// A FIFO neither blocks the load nor is replaced by a save.
TEST_F(DeviceProfiles, AFifoIsRefusedAtOnceBothWays) {
    connectDevice();
    const QString path = dir.filePath("fifo.profile");
    // mkfifo returns 0 on success; opening a FIFO that has no writer for reading would block.
    ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    for (const bool load : {true, false}) {
        MessageBoxAnswer box(MessageBoxAnswer::closeBox());
        if (load)
            form->deviceProfiles->loadFrom(path);
        else
            form->deviceProfiles->saveTo(path);
        // The message must appear instead of the call hanging on the FIFO.
        ASSERT_TRUE(waitFor([&] { return box.seen().shown; }));
        EXPECT_TRUE(box.seen().text.startsWith(
            QStringLiteral("Cannot %1 %2: ").arg(load ? "read" : "write", path)))
            << box.seen().text.toStdString();
        // After each call the path still exists and is still not a regular file, so the save did
        // not replace it.
        EXPECT_TRUE(QFileInfo(path).isFile() == false && QFileInfo(path).exists());
    }
    EXPECT_TRUE(sent.isEmpty());
}

TEST_F(DeviceProfiles, ABadProfileIsRefusedWithItsLineAndNothingIsSent) {
    connectDevice();
    const QString path = writeProfile("hPos=140\n\nvPos=256\n");
    MessageBoxAnswer box(MessageBoxAnswer::closeBox());
    form->deviceProfiles->loadFrom(path);
    ASSERT_TRUE(waitFor([&] { return box.seen().shown; }));
    EXPECT_TRUE(box.seen().text.contains("line 3: vPos")) << box.seen().text.toStdString();
    EXPECT_TRUE(sent.isEmpty());
}

TEST_F(DeviceProfiles, SavingWritesTheReportedValuesAsAProfile) {
    connectDevice();
    const QString path = dir.filePath("saved.profile");
    form->deviceProfiles->saveTo(path);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = file.readAll().split('\n');
    // The saved file names the model and device type in a comment line.
    EXPECT_TRUE(lines.contains("# model: Orbex Gamma (device type 64)"));
    EXPECT_TRUE(lines.contains("hPos=128"));
    EXPECT_TRUE(lines.contains("blackLevel=64"));
    // freeze is saved but commented out, in line with the note that a restore never sends it.
    EXPECT_TRUE(lines.contains("# freeze=1"));
    EXPECT_TRUE(lines.contains("# glkscp=127")); // no genlock on this model
    // Loading it back finds nothing to change.
    MessageBoxAnswer box(MessageBoxAnswer::closeBox());
    // Loading the saved file finds every value equal, so a message takes the place of the changes
    // dialog.
    form->deviceProfiles->loadFrom(path);
    ASSERT_TRUE(waitFor([&] { return box.seen().shown; }));
    EXPECT_EQ(box.seen().text, "The device already has these settings.");
    EXPECT_TRUE(sent.isEmpty());
}

TEST_F(DeviceProfiles, WithoutADeviceBothItemsOnlySaySo) {
    // No device replied in this test, so both items only show the message and nothing is sent.
    for (QAction* item : {form->deviceProfiles->saveAction(), form->deviceProfiles->loadAction()}) {
        MessageBoxAnswer box(MessageBoxAnswer::closeBox());
        item->trigger();
        ASSERT_TRUE(waitFor([&] { return box.seen().shown; }));
        EXPECT_EQ(box.seen().text, "No device is connected.");
    }
    EXPECT_TRUE(sent.isEmpty());
}

} // namespace
