// SPDX-License-Identifier: GPL-3.0-or-later
// The "Status" box, the connection indicator and the model features, driven
// by reply lines fed to the driver as the device would send them.
#include "Orbex_d.h"
#include "ShellFixture.h"
#include "Wait.h"

#include <QAction>
#include <QComboBox>
#include <QTabWidget>
#include <QToolButton>
#include <vector>

namespace {

using LabelMember = QLabel* TForm1::*;

// One table row: the name becomes the test name, the replies go to the driver in a single call,
// and expected pairs a TForm1 label member with its text. Labels left out of a row are not
// checked, so each row pins only the labels its replies are meant to change.
struct StatusCase {
    const char* name;
    QByteArray replies;
    std::vector<std::pair<LabelMember, QString>> expected;
};

// gtest builds a new fixture for each row, so replies never carry over from one row to the next,
// and every row starts from the form's initial labels.
class StatusTexts : public ShellFixture, public ::testing::WithParamInterface<StatusCase> {};

// A clean 640x480 input: 44928 kHz clock, 1428 ticks a line, 525 lines.
const QByteArray ValidInput = "UNIT44928\r\nILD1428\r\nIFD525\r\nIIN0\r\nIOO0\r\nIPS1\r\n";

// The rows fix the layout of the texts. Line Freq ends in a space, which becomes 'i' when IIN is
// 1. A polarity flag prints '+' only for the value 1. IST values past 3, and ILD0, leave the
// earlier text. A value past a lookup table prints as its number. IPS0 blanks the frequency and
// sync labels, and 'No video' takes the format label even when IOO1 also arrives.
TEST_P(StatusTexts, ShowWhatTheDeviceReports) {
    const StatusCase& c = GetParam();
    TForm1& f = createForm();
    // Replies in the string are taken in order, and later ones overwrite earlier ones. The row
    // 'unknown sync kind keeps the label' depends on IST1 coming before IST4. The row 'a format
    // reply rewrites the format after no video' depends on IFA6 coming after IPS0 and IPS1.
    f.Orbex_D->ReceiveData(c.replies);
    // The output standard's own handler belongs to the output page; run the
    // refresh it ends with, so this table does not depend on it.
    f.format_lock_gen();
    // The object name is streamed on failure because two labels, label_IFAM and Label_OFMT, both
    // start with 'Format :', and two others both start with 'Frame Freq :'.
    for (const auto& [label, text] : c.expected)
        EXPECT_EQ((f.*label)->text(), text) << (f.*label)->objectName().toStdString();
}

// Worked numbers from ValidInput: 44928 kHz over 1428 ticks is 31.46 kHz, shown as '31kHz'.
// 44928000 Hz over 1428 times 525 is 59.93 Hz, shown as '59Hz'. Both figures are cut, not rounded.
// In 'tiny divisors', 1000 over 2 gives 500 kHz and 1000000 over 2 gives 500000 Hz. In 'products
// past 32 bits', 4294967295 times 1000 only fits in a 64-bit product.
INSTANTIATE_TEST_SUITE_P(
    Table, StatusTexts,
    ::testing::Values(
        StatusCase{"at start",
                   "",
                   {{&TForm1::label_IFAM, "Format : ...."},
                    {&TForm1::Label_line_freq, "Line Freq : .... "},
                    {&TForm1::Label_frame_freq, "Frame Freq : ...."},
                    {&TForm1::Label_synchro, "Synchro : ...."},
                    {&TForm1::Label_GLKACT, "Genlock : ...."},
                    {&TForm1::Label_GLKFAM, "Genlock Format : ...."},
                    {&TForm1::Label_GLKFRQ, "Genlock Freq : ...."},
                    // before any genlock reply the output follows formatimage (0)
                    {&TForm1::Label_OFMT, "Format : NTSC"},
                    {&TForm1::Label_frameout_freq, "Frame Freq : 59,94Hz"}}},
        StatusCase{"measured input",
                   ValidInput + "IST0\r\nIHP1\r\nIVP0\r\nIFA2\r\n",
                   {{&TForm1::label_IFAM, "Format : VGA1 3501"},
                    {&TForm1::Label_line_freq, "Line Freq : 31kHz "},
                    {&TForm1::Label_frame_freq, "Frame Freq : 59Hz"},
                    {&TForm1::Label_synchro, "Synchro H&V : H+V-"}}},
        StatusCase{"interlaced",
                   ValidInput + "IIN1\r\n",
                   {{&TForm1::Label_line_freq, "Line Freq : 31kHzi"}}},
        StatusCase{"polarity flags other than 1 read as minus",
                   ValidInput + "IST0\r\nIHP2\r\nIVP1\r\n",
                   {{&TForm1::Label_synchro, "Synchro H&V : H-V+"}}},
        StatusCase{"composite TTL",
                   ValidInput + "IST1\r\n",
                   {{&TForm1::Label_synchro, "Synchro composite TTL"}}},
        StatusCase{
            "sync on green", ValidInput + "IST2\r\n", {{&TForm1::Label_synchro, "Synchro SOG"}}},
        StatusCase{"composite analogue",
                   ValidInput + "IST3\r\n",
                   {{&TForm1::Label_synchro, "Synchro composite analogique"}}},
        StatusCase{"unknown sync kind keeps the label",
                   ValidInput + "IST1\r\nIST4\r\n",
                   {{&TForm1::Label_synchro, "Synchro composite TTL"}}},
        StatusCase{"no video wins over out of range",
                   ValidInput + "IFA6\r\nIOO1\r\nIPS0\r\n",
                   {{&TForm1::label_IFAM, " No video "},
                    {&TForm1::Label_line_freq, ""},
                    {&TForm1::Label_frame_freq, ""},
                    {&TForm1::Label_synchro, ""}}},
        StatusCase{"out of range",
                   ValidInput + "IFA6\r\nIOO1\r\n",
                   {{&TForm1::label_IFAM, " out of Range "}, {&TForm1::Label_line_freq, ""}}},
        StatusCase{"a format reply rewrites the format after no video",
                   "IPS0\r\nIPS1\r\nIFA6\r\n",
                   {{&TForm1::label_IFAM, "Format : XGA"}}},
        StatusCase{"line duration 0 keeps the frequency texts",
                   ValidInput + "ILD0\r\n",
                   {{&TForm1::Label_line_freq, "Line Freq : 31kHz "},
                    {&TForm1::Label_frame_freq, "Frame Freq : 59Hz"}}},
        StatusCase{"tiny divisors still compute",
                   "UNIT1000\r\nILD2\r\nIFD1\r\nIPS1\r\n",
                   {{&TForm1::Label_line_freq, "Line Freq : 500kHz "},
                    {&TForm1::Label_frame_freq, "Frame Freq : 500000Hz"}}},
        StatusCase{"products past 32 bits",
                   "UNIT4294967295\r\nILD1\r\nIFD1\r\nIPS1\r\n",
                   {{&TForm1::Label_line_freq, "Line Freq : 4294967295kHz "},
                    {&TForm1::Label_frame_freq, "Frame Freq : 4294967295000Hz"}}},
        StatusCase{"genlocked",
                   "OFMT0\r\nREFF3\r\nREFT5000\r\nREFA1\r\n",
                   {{&TForm1::Label_GLKACT, "Genlock : Genlock"},
                    {&TForm1::Label_GLKFAM, "Genlock Format : PAL   50 Hz"},
                    {&TForm1::Label_GLKFRQ, "Genlock freq : 50 Hz"},
                    {&TForm1::Label_OFMT, "Format : PAL   50 Hz"},
                    {&TForm1::Label_frameout_freq, "Frame Freq : 50 Hz"}}},
        StatusCase{"genlock reference NTSC",
                   "REFA1\r\nREFF2\r\nREFT5994\r\n",
                   {{&TForm1::Label_OFMT, "Format : NTSC  59,94 Hz"},
                    {&TForm1::Label_frameout_freq, "Frame Freq : 59 Hz"}}},
        StatusCase{"genlock error follows the output standard again",
                   "REFA1\r\nREFF3\r\nOFMT1\r\nREFA2\r\n",
                   {{&TForm1::Label_GLKACT, "Genlock : Error"},
                    {&TForm1::Label_OFMT, "Format : PAL"},
                    {&TForm1::Label_frameout_freq, "Frame Freq : 50Hz"}}},
        StatusCase{"genlock state 3",
                   "REFA3\r\nOFMT2\r\n",
                   {{&TForm1::Label_GLKACT, "Genlock : Error"},
                    {&TForm1::Label_OFMT, "Format : NTSC J"},
                    {&TForm1::Label_frameout_freq, "Frame Freq : 59,94Hz"}}},
        StatusCase{"genlock none",
                   "REFA0\r\nREFF0\r\n",
                   {{&TForm1::Label_GLKACT, "Genlock : none"},
                    {&TForm1::Label_GLKFAM, "Genlock Format : No signal"}}},
        StatusCase{"values past the tables show as numbers",
                   "IPS1\r\nIFA9\r\nOFMT3\r\nREFA4\r\nREFF200\r\n",
                   {{&TForm1::label_IFAM, "Format : 9"},
                    {&TForm1::Label_OFMT, "Format : 3"},
                    {&TForm1::Label_frameout_freq, "Frame Freq : 3"},
                    {&TForm1::Label_GLKACT, "Genlock : 4"},
                    {&TForm1::Label_GLKFAM, "Genlock Format : 200"}}},
        StatusCase{"values past the tables while genlocked",
                   "REFA1\r\nREFF4294967295\r\n",
                   {{&TForm1::Label_OFMT, "Format : 4294967295"}}}),
    [](const auto& info) {
        // gtest accepts only letters, digits and underscores in parameter names and rejects
        // duplicates. Spaces are therefore swapped for underscores, every row name must stay
        // unique after the swap, and any other punctuation in a name would fail the suite.
        QString name = QString::fromLatin1(info.param.name);
        name.replace(QLatin1Char(' '), QLatin1Char('_'));
        return name.toStdString();
    });

// An IFA value above the signed 32-bit range and an OFMT value with no table entry must not stop
// parsing. The format label prints the raw number, and the HP reply that follows them in the same
// chunk still sets hPos.
TEST_F(ShellFixture, ReceptionGoesOnPastAnUnknownValue) {
    TForm1& f = createForm();
    f.Orbex_D->ReceiveData("IPS1\r\nIFA4000000000\r\nOFMT99\r\nHP140\r\n");
    f.format_lock_gen();
    EXPECT_EQ(f.label_IFAM->text(), "Format : 4000000000");
    EXPECT_EQ(f.Orbex_D->hPos(), 140u);
}

// While REFA reports 1, the output standard combo box is disabled. REFA0 enables it again with the
// index set by the earlier OFMT2. An OFMT value outside the list leaves no selection, index -1,
// once format_lock_gen has refreshed the box.
TEST_F(ShellFixture, TheOutputSelectorIsGreyedWhileGenlocked) {
    TForm1& f = createForm();
    QComboBox* selector = f.ComboBox_OFMT;
    f.Orbex_D->ReceiveData("OFMT2\r\nREFA1\r\n");
    EXPECT_FALSE(selector->isEnabled());
    f.Orbex_D->ReceiveData("REFA0\r\n");
    EXPECT_TRUE(selector->isEnabled());
    EXPECT_EQ(selector->currentIndex(), 2);
    f.Orbex_D->ReceiveData("OFMT7\r\n");
    f.format_lock_gen();
    EXPECT_EQ(selector->currentIndex(), -1);
}

// ---- connection indicator ---------------------------------------------------

QImage panelPicture(const TForm1& f) {
    // The panel pixmap and the expected picture are both brought to ARGB32, so QImage equality
    // compares pixels and not differing storage formats.
    return f.StatusPanels[0]->pixmap().toImage().convertToFormat(QImage::Format_ARGB32);
}

// The expected indicator picture is the list entry drawn at 16 by 16, then stretched smoothly to
// 16 by 17. It is compared for equality with panelPicture, so the form must build its panel
// picture with this same scaling.
QImage picture(const TForm1& f, int index) {
    return f.ImageList2[index]
        .pixmap(16, 16)
        .scaled(16, 17, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
        .toImage()
        .convertToFormat(QImage::Format_ARGB32);
}

// Before the first tick the text is in mixed case and the panel has no picture. Each Timer1Timer
// call then flips the case, upper on even ticks counting from 0, while the picture stays at entry
// 4.
TEST_F(ShellFixture, WithoutADeviceTheIndicatorBlinks) {
    TForm1& f = createForm();
    EXPECT_EQ(panelText(1), "Device not connected");
    EXPECT_TRUE(f.StatusPanels[0]->pixmap().isNull());
    for (int tick = 0; tick < 4; ++tick) {
        f.Timer1Timer();
        EXPECT_EQ(panelText(1), tick % 2 == 0 ? "DEVICE NOT CONNECTED" : "Device not connected");
        EXPECT_EQ(panelPicture(f), picture(f, 4));
    }
}

TEST_F(ShellFixture, ADeviceShowingUpInTheOnPhase) {
    TForm1& f = createForm();
    f.Timer1Timer();
    EXPECT_EQ(panelText(1), "DEVICE NOT CONNECTED");
    // The first tick left the upper-case phase showing, so the next tick switches straight to the
    // connected text and picture 5, and later ticks keep them steady.
    f.Orbex_D->ReceiveData("DEV64\r\n");
    f.Timer1Timer();
    EXPECT_EQ(panelText(1), "Device connected");
    EXPECT_EQ(panelPicture(f), picture(f, 5));
    f.Timer1Timer();
    EXPECT_EQ(panelText(1), "Device connected");
    EXPECT_TRUE(f.DeviceKnown);
    EXPECT_TRUE(f.IsKnownModel());

    // Silence: the driver drops the type, the blink comes back.
    f.Orbex_D->ReceiveData("DEV0\r\n");
    // DEV0 drops the known model at once, with no tick. The panel waits for the next tick, which
    // restarts the blink in its mixed-case phase.
    EXPECT_FALSE(f.IsKnownModel());
    f.Timer1Timer();
    EXPECT_EQ(panelText(1), "Device not connected");
    EXPECT_EQ(panelPicture(f), picture(f, 4));
    f.Timer1Timer();
    EXPECT_EQ(panelText(1), "DEVICE NOT CONNECTED");
}

// Two ticks leave the mixed-case phase showing. A device found then is marked by picture 5 at the
// next tick, while that tick still shows the upper-case text; the connected text appears one tick
// later.
TEST_F(ShellFixture, ADeviceShowingUpInTheOffPhaseWaitsOneMoreSecond) {
    TForm1& f = createForm();
    f.Timer1Timer();
    f.Timer1Timer();
    EXPECT_EQ(panelText(1), "Device not connected");
    f.Orbex_D->ReceiveData("DEV65\r\n");
    f.Timer1Timer();
    EXPECT_EQ(panelText(1), "DEVICE NOT CONNECTED");
    EXPECT_EQ(panelPicture(f), picture(f, 5));
    f.Timer1Timer();
    EXPECT_EQ(panelText(1), "Device connected");
}

// The real timer drives the same sequence on its own.
TEST_F(ShellFixture, TheTimerTicksEverySecond) {
    TForm1& f = createForm();
    // Only Timer1 is started below to drive the indicator; Timer2 is checked just for its interval
    // and precision.
    EXPECT_EQ(f.Timer1->interval(), 1000);
    EXPECT_EQ(f.Timer2->interval(), 750);
    EXPECT_EQ(f.Timer1->timerType(), Qt::PreciseTimer);
    EXPECT_EQ(f.Timer2->timerType(), Qt::PreciseTimer);
    f.Timer1->start();
    // Waiting up to 5000 ms for each phase in turn shows that the started timer flips the text
    // twice on its own, with wide margin over its one-second interval.
    EXPECT_TRUE(waitFor([&] { return panelText(1) == "DEVICE NOT CONNECTED"; }, 5000));
    EXPECT_TRUE(waitFor([&] { return panelText(1) == "Device not connected"; }, 5000));
}

// ---- model features ---------------------------------------------------------

struct FeatureProbe {
    // The controls have a parent page that is never shown, so their isVisible would stay false.
    // The checks therefore use isHidden, which reflects only whether the control itself was
    // hidden.
    QWidget page; // the controls are children, as on the real pages
    QWidget rgbi{&page}, outputSignal{&page}, cover{&page};
    // A QAction's visibility is its own flag, so the genlock item needs no parent and is checked
    // with isVisible.
    QAction genlockItem{nullptr};

    // Registers one control per feature row, so the type replies in the tests below show or hide
    // these probes as they would the page controls.
    explicit FeatureProbe(TForm1& f) {
        using Row = TForm1::ModelFeatureRow;
        f.addModelFeatureControl(Row::ComputerInputChoice, &rgbi);
        f.addModelFeatureControl(Row::Genlock, &genlockItem);
        f.addModelFeatureControl(Row::OutputSignalChoice, &outputSignal);
        f.addModelFeatureControl(Row::OutputCover, &cover);
    }
};

// The expected visibility of each probe after the reply. The genlock flag also covers the Genlock
// tab and the four genlock status labels.
struct FeatureCase {
    const char* reply;
    bool rgbi, genlock, outputSignal, cover;
};

class ModelFeatures : public ShellFixture, public ::testing::WithParamInterface<FeatureCase> {};

TEST_P(ModelFeatures, ShowWhatTheModelHas) {
    const FeatureCase& c = GetParam();
    TForm1& f = createForm();
    FeatureProbe probe(f);
    // Go through another type first, so each case sees a real change.
    f.Orbex_D->ReceiveData(QByteArray(c.reply) == "DEV64\r\n" ? "DEV65\r\n" : "DEV64\r\n");
    // The case's own reply then changes the type: the DEV64 row goes through DEV65, and every
    // other row through DEV64.
    f.Orbex_D->ReceiveData(c.reply);
    EXPECT_EQ(!probe.rgbi.isHidden(), c.rgbi);
    EXPECT_EQ(!probe.outputSignal.isHidden(), c.outputSignal);
    EXPECT_EQ(!probe.cover.isHidden(), c.cover);
    EXPECT_EQ(probe.genlockItem.isVisible(), c.genlock);
    // The genlock tab is hidden through the tab bar's visibility, not removed, so indexOf still
    // finds it.
    EXPECT_EQ(f.PageControl1->isTabVisible(f.PageControl1->indexOf(f.TabSheet_GenLock)), c.genlock);
    for (QLabel* label : {f.StaticText_GLKStatus, f.Label_GLKACT, f.Label_GLKFAM, f.Label_GLKFRQ})
        EXPECT_EQ(!label->isHidden(), c.genlock) << label->objectName().toStdString();
}

// DEV65 offers everything but the cover, and DEV64 the same without genlock. DEV0 and the unlisted
// 66 both show only the cover, so an unlisted type is treated like no device.
INSTANTIATE_TEST_SUITE_P(Types, ModelFeatures,
                         ::testing::Values(FeatureCase{"DEV65\r\n", true, true, true, false},
                                           FeatureCase{"DEV64\r\n", true, false, true, false},
                                           FeatureCase{"DEV0\r\n", false, false, false, true},
                                           FeatureCase{"DEV66\r\n", false, false, false, true}));

// With no DEV reply, even after a timer tick, no feature is hidden: showing and hiding start only
// on a device type change.
TEST_F(ShellFixture, BeforeTheFirstTypeChangeEverythingIsShown) {
    TForm1& f = createForm();
    FeatureProbe probe(f);
    f.Timer1Timer();
    EXPECT_FALSE(probe.rgbi.isHidden());
    EXPECT_FALSE(probe.cover.isHidden());
    EXPECT_TRUE(probe.genlockItem.isVisible());
    EXPECT_TRUE(f.PageControl1->isTabVisible(f.PageControl1->indexOf(f.TabSheet_GenLock)));
    EXPECT_FALSE(f.Label_GLKACT->isHidden());
}

// The About button's hint takes each new caption of its item at once, without
// waiting for a device-type change.
TEST_F(ShellFixture, TheAboutHintTakesEachNewCaption) {
    // Every '&' is dropped from the caption for the hint. '&&' therefore leaves the two spaces
    // around it and no literal ampersand, and the double space of the initial caption comes
    // through unchanged.
    TForm1& f = createForm();
    EXPECT_EQ(f.ToolButton_About->toolTip(), "About  Veltrane ...");
    f.AboutQM40->setText(QStringLiteral("About Orbex && Co ..."));
    EXPECT_EQ(f.ToolButton_About->toolTip(), "About Orbex  Co ...");
    // A later type change keeps the hint taken from the caption and does not reset it.
    f.Orbex_D->ReceiveData("DEV64\r\n");
    EXPECT_EQ(f.ToolButton_About->toolTip(), "About Orbex  Co ...");
}

} // namespace
