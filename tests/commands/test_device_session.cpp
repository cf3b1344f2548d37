// SPDX-License-Identifier: GPL-3.0-or-later
#include "DevsimProcess.h"
#include "MainWindowFixture.h"
#include "MessageBoxAnswer.h"
#include "Wait.h"

#include <QAction>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace {

// The window against the emulated device over a pseudo-terminal, with the
// title timer running as in the program.
class DeviceSession : public MainWindowFixture {
protected:
    // Starts the emulator, points the port at its pseudo-terminal and checks that the name took,
    // then starts the title timer; a failed start ends the test here.
    void SetUp() override {
        MainWindowFixture::SetUp();
        ASSERT_TRUE(device.start());
        form->Orbex_D->setPortName(device.slavePath());
        ASSERT_EQ(form->Orbex_D->PortName(), device.slavePath());
        form->Timer2->start();
    }

    // The emulator reports device type 65.
    DevsimProcess device{{"--type", "65"}};
};

TEST_F(DeviceSession, ModelTitlesAndAboutTextsComeFromTheDevice) {
    // The version, checksums and SDI option come from the emulator over the real port, so the
    // first check waits for the reply.
    EXPECT_TRUE(waitFor([&] { return Form_About->label_verupd->text() == "Version : 1.4"; }));
    EXPECT_EQ(form->StatusPanels.at(4)->text(), "Device: 1.4");
    EXPECT_EQ(Form_About->label_I->text(), "I  = 1A2B");
    EXPECT_EQ(Form_About->Label_F->text(), "F  = 92A3");
    EXPECT_FALSE(Form_About->Label_installed_Output_SDI->isHidden());
    EXPECT_TRUE(waitFor([&] {
        return form->windowTitle() == "Orbex Delta" &&
               Form_About->windowTitle() == "About Orbex Delta Remote Control";
    }));
    EXPECT_EQ(form->AboutQM40->text(), "About Orbex Beta ...");
}

TEST_F(DeviceSession, CommandsRoundTrip) {
    // Commands are sent only once the model is known.
    ASSERT_TRUE(waitFor([&] { return form->IsKnownModel(); }));

    QTest::mouseClick(form->SpeedButton_Freeze, Qt::LeftButton);
    EXPECT_TRUE(waitFor([&] { return form->ToolButton_Freeze->isChecked(); }));

    form->On1->trigger();
    EXPECT_TRUE(waitFor([&] { return form->Panel_StandBy->isVisible(); }));
    EXPECT_TRUE(form->On1->isChecked());
    QTest::mouseClick(form->Button_StandByOff, Qt::LeftButton);
    EXPECT_TRUE(waitFor([&] { return form->Panel_StandBy->isHidden(); }));
    EXPECT_TRUE(form->Off1->isChecked());

    // The default values release the freeze.
    MessageBoxAnswer box(MessageBoxAnswer::click("OK"));
    form->Default1->trigger();
    EXPECT_TRUE(box.seen().shown);
    // Restoring defaults turns freeze off, and both freeze buttons follow the device.
    EXPECT_TRUE(waitFor([&] { return !form->ToolButton_Freeze->isChecked(); }));
    EXPECT_FALSE(form->SpeedButton_Freeze->isChecked());
}

} // namespace
