// SPDX-License-Identifier: GPL-3.0-or-later
// The pages over a real pseudo-terminal against the emulated device.
#include "DevsimProcess.h"
#include "Orbex_d.h"
#include "RadioButton.h"
#include "RadioDriver.h"
#include "ScrollBar.h"
#include "ScrollBarDriver.h"
#include "Unit_Orbex.h"
#include "Wait.h"

#include <QLabel>
#include <QTabWidget>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Each test gets a fresh emulated device and window. SetUp returns only once the device has
// answered recognition, so every test starts from the values the device reported.
class PagesWithDevsim : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(devsim.start());
        // Both form timers are stopped before the port is set, so their handlers do not run while
        // the test waits on the device.
        form.Timer1->stop();
        form.Timer2->stop();
        form.show();
        form.Orbex_D->setPortName(devsim.slavePath());
        ASSERT_EQ(form.Orbex_D->PortName(), devsim.slavePath());
        // Recognition brings every value: the labels fill in.
        ASSERT_TRUE(waitFor([&] { return form.Label_Hpos->text() == QStringLiteral("0"); }, 10000));
    }

    // Declared before form, so it is destroyed after form. The window goes away while the emulated
    // device is still running.
    DevsimProcess devsim;
    TForm1 form;
};

TEST_F(PagesWithDevsim, AnArrowClickComesBackFromTheDeviceIntoBarAndLabel) {
    form.PageControl1->setCurrentWidget(form.TabSheet_Image);
    // After recognition the label shows "0" with the bar at 128, so the label shows the position
    // less 128. One arrow step gives 129 and "1".
    ASSERT_EQ(form.ScrollBar1->Position(), 128);

    ScrollBarDriver::clickPart(form.ScrollBar1, QStyle::SC_ScrollBarAddLine);

    ASSERT_TRUE(waitFor([&] { return form.Orbex_D->hPos() == 129u; }));
    EXPECT_EQ(form.Label_Hpos->text(), QStringLiteral("1"));
    EXPECT_EQ(form.ScrollBar1->Position(), 129);
    EXPECT_EQ(form.ScrollBar1->Tag(), 0);
}

TEST_F(PagesWithDevsim, ChoosingZoomShowsTheZoomWindowOnceTheDeviceConfirms) {
    form.PageControl1->setCurrentWidget(form.TabSheet_Image);
    RadioDriver::clickIndicator(form.LMDRadioButton14);

    // LMDRadioButton14 is the third oasp choice, value 2. The panels are checked only after the
    // device reports that value, not straight after the click.
    ASSERT_TRUE(waitFor([&] { return form.Orbex_D->oasp() == 2u; }));
    EXPECT_TRUE(form.Panel1->isHidden());
    EXPECT_FALSE(form.Panel2->isHidden());
    EXPECT_TRUE(form.LMDRadioButton14->isChecked());
}

} // namespace
