// SPDX-License-Identifier: GPL-3.0-or-later
#include "MainWindowFixture.h"

#include "Wait.h"

#include <QAction>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

namespace {

// What the three titles and the picture show after one title tick.
struct Titles {
    QString window;
    QString menu;
    QString about;
    int picture; // index in ImageList1; -1 when none or unknown
};

// Compares field by field, so EXPECT_EQ can compare whole Titles values.
bool operator==(const Titles& a, const Titles& b) {
    return a.window == b.window && a.menu == b.menu && a.about == b.about && a.picture == b.picture;
}

// gtest finds this PrintTo for Titles and uses it to print values in failure messages.
void PrintTo(const Titles& t, std::ostream* os) {
    *os << '{' << t.window.toStdString() << " | " << t.menu.toStdString() << " | "
        << t.about.toStdString() << " | picture " << t.picture << '}';
}

class TitleTick : public MainWindowFixture {
protected:
    // Finds which ImageList1 entry the About picture shows by comparing images; a null picture or
    // no match gives -1.
    int shownPicture() const {
        const QImage shown = Form_About->Image_incrementale->pixmap().toImage();
        for (int i = 0; i < Form_About->ImageList1.size(); ++i)
            if (!shown.isNull() && shown == Form_About->ImageList1.at(i).toImage())
                return i;
        return -1;
    }
    Titles tick() {
        // Calls the timer's slot directly, so each call is exactly one tick without the timer
        // running.
        form->Timer2Timer();
        return {form->windowTitle(), form->AboutQM40->text(), Form_About->windowTitle(),
                shownPicture()};
    }
};

TEST_F(TitleTick, BeforeTheFirstTickTheStartCaptionsStand) {
    // No tick has run, so the start captions stand and no picture is shown.
    EXPECT_EQ(Form_About->windowTitle(), "About Factory Setting Orbex Remote Control");
    EXPECT_EQ(form->AboutQM40->text(), "&About  Veltrane ...");
    EXPECT_EQ(shownPicture(), -1);
}

TEST_F(TitleTick, WithoutADeviceTheModelsAlternateStartingWithDelta) {
    // Delta goes with picture 1 and Gamma with picture 0.
    const Titles delta{"Orbex Delta", "About Orbex Beta ...", "About Orbex Delta Remote Control",
                       1};
    const Titles gamma{"Orbex Gamma", "About Orbex Alpha ...", "About Orbex Gamma Remote Control",
                       0};

    QList<Titles> seen;
    // With no device, four ticks give Delta, Gamma, Delta, Gamma.
    for (int i = 0; i < 4; ++i)
        seen << tick();

    EXPECT_EQ(seen, (QList<Titles>{delta, gamma, delta, gamma}));
}

TEST_F(TitleTick, AKnownDeviceSettlesAtTheNextTickAndTitlesAreWrittenOnce) {
    reply("DEV64");
    const Titles gamma{"Orbex Gamma", "About Orbex Alpha ...", "About Orbex Gamma Remote Control",
                       0};
    // The first tick after type 64 settles on Gamma at once.
    EXPECT_EQ(tick(), gamma);

    // The spies start after the first tick, so they count only what later ticks write.
    QSignalSpy windowTitles(form, &QWidget::windowTitleChanged);
    QSignalSpy menuChanges(form->AboutQM40, &QAction::changed);
    QSignalSpy aboutTitles(Form_About, &QWidget::windowTitleChanged);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(tick(), gamma);
    // With the same model, three more ticks rewrite none of the titles.
    EXPECT_EQ(windowTitles.count(), 0);
    EXPECT_EQ(menuChanges.count(), 0);
    EXPECT_EQ(aboutTitles.count(), 0);
}

// The About button's hint is the About item's caption as it now stands, also
// when the device answered before the first title tick.
TEST_F(TitleTick, TheAboutButtonHintFollowsTheMenuCaption) {
    form->UpdateToolHints(); // as at startup
    reply("DEV64");
    // The reply alone leaves the hint as the startup caption with its '&' dropped, until a tick
    // rewrites the caption.
    EXPECT_EQ(form->ToolButton_About->toolTip(), "About  Veltrane ...");
    tick();
    EXPECT_EQ(form->ToolButton_About->toolTip(), "About Orbex Alpha ...");
    // Type 0 means no known device: the tick resumes the alternation, and the hint follows the new
    // caption.
    reply("DEV0");
    tick();
    EXPECT_EQ(form->ToolButton_About->toolTip(), "About Orbex Beta ...");
}

TEST_F(TitleTick, TypeSixtyFiveShowsDeltaAndSilenceResumesTheAlternation) {
    reply("DEV65");
    EXPECT_EQ(tick().window, "Orbex Delta");
    // Type 65 shows picture 1, as Delta does in the alternation.
    EXPECT_EQ(shownPicture(), 1);

    reply("DEV0"); // the device is gone
    // Without a device the ticks alternate again, starting from the other model.
    EXPECT_EQ(tick().window, "Orbex Gamma");
    EXPECT_EQ(tick().window, "Orbex Delta");
}

TEST_F(TitleTick, TheTitleTimerRunsTheAlternation) {
    // The real timer drives the alternation, and each step must come within 5 s.
    form->Timer2->start();
    ASSERT_TRUE(waitFor([&] { return form->windowTitle() == "Orbex Delta"; }, 5000));
    ASSERT_TRUE(waitFor([&] { return form->windowTitle() == "Orbex Gamma"; }, 5000));
    ASSERT_TRUE(waitFor([&] { return form->windowTitle() == "Orbex Delta"; }, 5000));
}

// ----- About window ------------------------------------------------------------

using AboutWindow = MainWindowFixture;

struct VersionCase {
    quint32 verupd;
    const char* shown;
};

class FirmwareVersion : public MainWindowFixture,
                        public ::testing::WithParamInterface<VersionCase> {};

TEST_P(FirmwareVersion, ShowsMajorDotMinorInTheWindowAndStatusPanel) {
    // The version shows as the value divided by 100, a dot, then the remainder unpadded: 105 gives
    // 1.5, 120 gives 1.20 and 4294967295 gives 42949672.95.
    reply("VERU" + QByteArray::number(GetParam().verupd));

    EXPECT_EQ(Form_About->label_verupd->text(), QString("Version : ") + GetParam().shown);
    EXPECT_EQ(form->StatusPanels.at(4)->text(), QString("Device: ") + GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(Examples, FirmwareVersion,
                         ::testing::Values(VersionCase{105, "1.5"}, VersionCase{120, "1.20"},
                                           VersionCase{7, "0.7"}, VersionCase{0, "0.0"},
                                           VersionCase{4294967295u, "42949672.95"}));

struct ChecksumCase {
    const char* reply;
    // Member pointer to the About label that the reply is expected to fill.
    QLabel* TForm_About::*label;
    const char* shown;
};

class Checksum : public MainWindowFixture, public ::testing::WithParamInterface<ChecksumCase> {};

TEST_P(Checksum, ShowsUpperCaseHexOfAtLeastFourDigits) {
    // The number shows in upper-case hex, padded to four digits and never cut: 26 gives 001A and
    // 74565 gives 12345.
    reply(GetParam().reply);
    EXPECT_EQ((Form_About->*GetParam().label)->text(), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(
    Examples, Checksum,
    ::testing::Values(ChecksumCase{"I_26", &TForm_About::label_I, "I  = 001A"},
                      ChecksumCase{"I_74565", &TForm_About::label_I, "I  = 12345"},
                      ChecksumCase{"K_0", &TForm_About::label_k, "K  = 0000"},
                      ChecksumCase{"S_65535", &TForm_About::Label_S, "S  = FFFF"},
                      ChecksumCase{"V_48879", &TForm_About::Label_V, "V  = BEEF"},
                      ChecksumCase{"F_4294967295", &TForm_About::Label_F, "F  = FFFFFFFF"}));

struct OptionCase {
    quint32 options;
    bool sdi;
};

class SdiOption : public MainWindowFixture, public ::testing::WithParamInterface<OptionCase> {};

TEST_P(SdiOption, FollowsBitZero) {
    // Bit 0 alone decides: 3 and 1 show the SDI output as installed, while 2 and 0 do not.
    reply("OPT" + QByteArray::number(GetParam().options));
    EXPECT_EQ(Form_About->Label_Output_SDI->isEnabled(), GetParam().sdi);
    EXPECT_EQ(Form_About->Label_installed_Output_SDI->isHidden(), !GetParam().sdi);
}

INSTANTIATE_TEST_SUITE_P(Examples, SdiOption,
                         ::testing::Values(OptionCase{3, true}, OptionCase{2, false},
                                           OptionCase{1, true}, OptionCase{0, false}));

TEST_F(AboutWindow, TextsBeforeAnyDeviceAnswered) {
    // Before any reply, the version texts hold question marks and the option labels are disabled
    // or hidden.
    EXPECT_EQ(Form_About->size(), QSize(499, 320));
    EXPECT_EQ(Form_About->Label_Version->text(), "Version : ?.?.?.?");
    EXPECT_EQ(Form_About->label_verupd->text(), "Version : ?.?");
    EXPECT_EQ(Form_About->Label_installed_Output_SDI->text(), QString(58, '.') + "installed");
    EXPECT_TRUE(Form_About->Label_installed_Output_SDI->isHidden());
    EXPECT_FALSE(Form_About->Label_Output_SDI->isEnabled());
    EXPECT_FALSE(Form_About->Label_Carte_LAN->isEnabled());
    EXPECT_EQ(Form_About->ImageList1.at(0).size(), QSize(64, 64));
    EXPECT_EQ(Form_About->Image_Main->pixmap().size(), QSize(217, 283));
}

TEST_F(AboutWindow, OpeningShowsTheSoftwareVersionAndPressesTheToolButton) {
    form->AboutQM40->trigger();

    EXPECT_TRUE(Form_About->isVisible());
    // Opening the About window fills in the software's own version.
    EXPECT_EQ(Form_About->Label_Version->text(), "Version : 1.04.00.00");
    // The tool button is expected to turn checked only once Timer1 runs; it then follows the
    // window as it closes and opens.
    form->Timer1->start();
    EXPECT_TRUE(waitFor([&] { return form->ToolButton_About->isChecked(); }, 3000));

    Form_About->close();
    EXPECT_TRUE(waitFor([&] { return !form->ToolButton_About->isChecked(); }, 3000));

    // Clicking the tool button opens the About window again.
    QTest::mouseClick(form->ToolButton_About, Qt::LeftButton);
    EXPECT_TRUE(Form_About->isVisible());
    EXPECT_TRUE(waitFor([&] { return form->ToolButton_About->isChecked(); }, 3000));
}

} // namespace
