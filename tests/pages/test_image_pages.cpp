// SPDX-License-Identifier: GPL-3.0-or-later
#include "MainWindowFixture.h"
#include "RadioButton.h"
#include "RadioDriver.h"
#include "ScrollBar.h"
#include "ScrollBarDriver.h"
#include "TabSheet.h"
#include "Wait.h"

#include <QApplication>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTabBar>
#include <QTest>

namespace {

using Bytes = QByteArrayList;

// Every bar bound to a driver property, with its command code, reply key and
// value label, a reply and the label text it gives.
struct BarCase {
    // Tests the image pages of the main window against the device command link. Each test drives a
    // control or feeds a device reply line through reply(), then checks the commands collected in
    // sent, the labels' text and the controls' state. Parameter tables list every bound bar, value
    // label, mode and radio choice, with the command a user action must write and the text a reply
    // must give. While a user is scrolling, a bound bar's Tag reads 1, and it goes back to 0 once
    // the end has been sent. Replies only update the view: they send nothing, even when they
    // change a radio choice or a panel.
    const char* bar;
    // The position the bar shows before any reply.
    int start;
    // The suffix after the number in a written command, as in "129h".
    const char* code;
    // The reply prefix, which is followed by the value.
    const char* key;
    const char* label;
    // The value the reply reports.
    int value;
    // The label text that value must give.
    const char* text;
};

class BoundBars : public MainWindowFixture, public ::testing::WithParamInterface<BarCase> {};

// The arrow click writes start + 1 twice, once for the step and once for the end, and Tag is back
// at 0 afterwards. Only the reply moves the bar and the label.
TEST_P(BoundBars, AnArrowClickSendsTwiceAndTheReplyShowsInBarAndLabel) {
    const BarCase c = GetParam();
    auto* bar = control<TScrollBar>(c.bar);
    auto* label = control<QLabel>(c.label);
    showPageOf(bar);
    EXPECT_EQ(bar->Position(), c.start);
    // Every value label reads "...." before its first reply.
    EXPECT_EQ(label->text(), QStringLiteral("...."));

    ScrollBarDriver::clickPart(bar, QStyle::SC_ScrollBarAddLine);

    // For ScrollBar1: 128 + 1 gives "129h".
    const QByteArray next = QByteArray::number(c.start + 1) + c.code;
    EXPECT_EQ(sent, (Bytes{next, next}));
    EXPECT_EQ(bar->Tag(), 0);

    // For ScrollBar1, "HP140" puts the bar at 140 and the label at "12", which is 140 - 128.
    reply(c.key + QByteArray::number(c.value));
    EXPECT_EQ(bar->Position(), c.value);
    EXPECT_EQ(label->text(), QString::fromUtf8(c.text));
}

// Each label applies its own scale to the reported value: the positions and levels subtract 128,
// the zoom sizes run from 100% to 500%, black level 64 shows 0, and subcarrier phase 127 shows
// 179°. The starting positions differ too: 0, 63, 64, 127 or 128.
INSTANTIATE_TEST_SUITE_P(
    Table, BoundBars,
    ::testing::Values(BarCase{"ScrollBar1", 128, "h", "HP", "Label_Hpos", 140, "12"},
                      BarCase{"ScrollBar3", 128, "v", "VP", "Label_Vpos", 0, "-128"},
                      BarCase{"ScrollBar2", 128, "w", "HW", "Label_Hsize", 255, "127"},
                      BarCase{"ScrollBar4", 128, "s", "VS", "Label_Vsize", 128, "0"},
                      BarCase{"ScrollBar5", 128, "H", "ZHP", "label_Zhpos", 100, "-28"},
                      BarCase{"ScrollBar7", 128, "V", "ZVP", "Label_zvpos", 200, "72"},
                      BarCase{"ScrollBar6", 0, "W", "ZHW", "label_Zhsize", 0, "100%"},
                      BarCase{"ScrollBar8", 0, "S", "ZVS", "Label_zvsize", 255, "500%"},
                      BarCase{"ScrollBarBlackLevel", 64, "k", "BLK", "Label_blkl", 64, "0"},
                      BarCase{"ScrollBar10", 128, "r", "RLV", "Label_redlvl", 0, "-128"},
                      BarCase{"ScrollBar11", 128, "g", "GLV", "Label_grenlvl", 255, "127"},
                      BarCase{"ScrollBar12", 128, "b", "BLV", "Label_bluelvl", 128, "0"},
                      BarCase{"ScrollBar_genlock", 63, "GP", "REFH", "Label_gen", 63, "-0.0us"},
                      BarCase{"ScrollBar_subcarries_phase", 127, "GS", "REFS",
                              "label_sous_porteuse", 127, "179\u00B0"}));

// Reply lines and the label text they give, including the ends of each range.
struct LabelCase {
    const char* line;
    const char* label;
    const char* text;
};

class ValueLabels : public MainWindowFixture, public ::testing::WithParamInterface<LabelCase> {};

TEST_P(ValueLabels, ShowTheDeviceValue) {
    const LabelCase c = GetParam();
    // The page is not shown: a reply updates the label whether or not its page is visible.
    reply(c.line);
    EXPECT_EQ(control<QLabel>(c.label)->text(), QString::fromUtf8(c.text));
}

// For black level, value - 64 gives -64..63 across 0..127, and 128 shows 63 as well. Genlock runs
// from -1.6us to 1.6us, and subcarrier phase 255 shows 360°.
INSTANTIATE_TEST_SUITE_P(Table, ValueLabels,
                         ::testing::Values(LabelCase{"BLK0", "Label_blkl", "-64"},
                                           LabelCase{"BLK63", "Label_blkl", "-1"},
                                           LabelCase{"BLK127", "Label_blkl", "63"},
                                           LabelCase{"BLK128", "Label_blkl", "63"},
                                           LabelCase{"RLV0", "Label_redlvl", "-128"},
                                           LabelCase{"ZVS0", "Label_zvsize", "100%"},
                                           LabelCase{"ZHW255", "label_Zhsize", "500%"},
                                           LabelCase{"REFH0", "Label_gen", "-1.6us"},
                                           LabelCase{"REFH127", "Label_gen", "1.6us"},
                                           LabelCase{"REFS255", "label_sous_porteuse", "360\u00B0"},
                                           LabelCase{"FLK5", "Label_lvlantiflick", "5"}));

// The colour labels share one converter: each must set it up afresh.
TEST_F(MainWindowFixture, EachLevelLabelUsesItsOwnScale) {
    // Red, black, green and black again are interleaved. If one label's setup carried over into
    // the next, green 0 would not read -128 and black 127 would not read 63.
    reply("RLV0");
    reply("BLK128");
    reply("GLV0");
    reply("BLK127");
    EXPECT_EQ(form->Label_redlvl->text(), QStringLiteral("-128"));
    EXPECT_EQ(form->Label_grenlvl->text(), QStringLiteral("-128"));
    EXPECT_EQ(form->Label_blkl->text(), QStringLiteral("63"));
}

TEST_F(MainWindowFixture, ADragSendsEveryMoveAndTheFinalValueTwiceWhileRepliesMoveOnlyTheLabel) {
    TScrollBar* bar = form->ScrollBar1;
    showPageOf(bar);
    // Both the bar and the label start from a known 128.
    reply("HP128");
    QPoint at = ScrollBarDriver::partRect(bar, QStyle::SC_ScrollBarSlider).center();
    QTest::mousePress(bar, Qt::LeftButton, Qt::NoModifier, at);
    Bytes expected;
    // Four moves of 3 pixels each. During the drag, every move writes the current position once
    // and Tag stays at 1.
    for (int i = 0; i < 4; ++i) {
        at += QPoint(3, 0);
        QTest::mouseMove(bar, at);
        ASSERT_EQ(bar->Tag(), 1);
        const int pos = bar->Position();
        expected << QByteArray::number(pos) + "h";
        EXPECT_EQ(sent, expected);
        // The device answers a position the thumb has already left behind.
        reply("HP" + QByteArray::number(pos - 1));
        // A reply during the drag moves only the label, so pos - 1 gives text pos - 129 while the
        // thumb stays where it is.
        EXPECT_EQ(bar->Position(), pos);
        EXPECT_EQ(form->Label_Hpos->text(), QString::number(pos - 1 - 128));
    }
    QTest::mouseRelease(bar, Qt::LeftButton, Qt::NoModifier, at);

    const int final = bar->Position();
    EXPECT_GT(final, 128);
    // At the release, the final position is written twice, for the position event and the end
    // event.
    expected << QByteArray::number(final) + "h" << QByteArray::number(final) + "h";
    EXPECT_EQ(sent, expected);
    EXPECT_EQ(bar->Tag(), 0);

    // After the drag, replies move the bar again: 139 shows "11", which is 139 - 128.
    reply("HP139");
    EXPECT_EQ(bar->Position(), 139);
    EXPECT_EQ(form->Label_Hpos->text(), QStringLiteral("11"));
}

TEST_F(MainWindowFixture, KeysOnABoundBarSendTheValueAtPressAndRelease) {
    TScrollBar* bar = form->ScrollBar3;
    showPageOf(bar);
    bar->setFocus();
    // ScrollBar3 steps by 10 from 128, so PageDown writes "138v" at the press and sets Tag to 1.
    QTest::keyPress(bar, Qt::Key_PageDown);
    EXPECT_EQ(sent, (Bytes{"138v"}));
    EXPECT_EQ(bar->Tag(), 1);
    QTest::keyRelease(bar, Qt::Key_PageDown);
    // The end comes after the release, so the test waits for the second write.
    ASSERT_TRUE(waitFor([&] { return sent.size() == 2; }));
    EXPECT_EQ(sent, (Bytes{"138v", "138v"}));
    EXPECT_EQ(bar->Tag(), 0);
}

// A held arrow key writes each value once and the last once more at the
// real release, whether or not Qt marks the repeats' releases.
TEST_F(MainWindowFixture, AHeldKeyOnABoundBarWritesEachValueOnce) {
    TScrollBar* bar = form->ScrollBar1;
    showPageOf(bar);
    bar->setFocus();
    const auto send = [&](QEvent::Type type, bool repeat) {
        QKeyEvent key(type, Qt::Key_Right, Qt::NoModifier, QString(), repeat);
        QApplication::sendEvent(bar, &key);
    };
    // Twenty presses from 128 write 129 through 148, once each.
    send(QEvent::KeyPress, false);
    for (int i = 1; i < 20; ++i) {
        send(QEvent::KeyRelease, i % 2 == 0); // some marked as repeats, some not
        send(QEvent::KeyPress, i % 2 == 0);
    }
    send(QEvent::KeyRelease, false);
    // Tag back at 0 means the end has been written.
    ASSERT_TRUE(waitFor([&] { return bar->Tag() == 0; }));
    Bytes expected;
    for (int value = 129; value <= 148; ++value)
        expected << QByteArray::number(value) + "h";
    // The real release repeats the last value once more.
    expected << "148h";
    EXPECT_EQ(sent, expected);
}

TEST_F(MainWindowFixture, TheAntiFlickerBarFollowsTheDeviceEvenDuringADrag) {
    TScrollBar* bar = form->ScrollBar14;
    showPageOf(bar);
    // This label starts at "0." and not at "....".
    EXPECT_EQ(form->Label_lvlantiflick->text(), QStringLiteral("0."));
    QPoint at = ScrollBarDriver::partRect(bar, QStyle::SC_ScrollBarSlider).center();
    QTest::mousePress(bar, Qt::LeftButton, Qt::NoModifier, at);
    at += QPoint(40, 0);
    QTest::mouseMove(bar, at);
    ASSERT_FALSE(sent.isEmpty());
    // Anti-flicker commands end in 'f'.
    EXPECT_TRUE(sent.last().endsWith('f'));
    // Unlike ScrollBar1, this bar follows a reply even in the middle of the drag: FLK6 puts the
    // thumb at 6.
    reply("FLK6");
    EXPECT_EQ(bar->Position(), 6);
    EXPECT_EQ(form->Label_lvlantiflick->text(), QStringLiteral("6"));
    QTest::mouseRelease(bar, Qt::LeftButton, Qt::NoModifier, at);
    EXPECT_EQ(bar->Tag(), 0);
}

TEST_F(MainWindowFixture, BothPanelsShowUntilTheModeIsReportedWithThePictureOnTop) {
    EXPECT_FALSE(form->Panel1->isHidden());
    EXPECT_FALSE(form->Panel2->isHidden());
    const QObjectList order = form->TabSheet_position->children();
    // Qt draws later children above earlier ones, so Panel1 coming after Panel2 puts it on top.
    EXPECT_GT(order.indexOf(form->Panel1), order.indexOf(form->Panel2));
}

// Mode replies, from "Under Scan" checked at start: shown, never sent back.
struct ModeCase {
    // The mode reply line.
    const char* line;
    // True when the reply must hide Panel1 and show Panel2.
    bool zoomPanel;
    // The radio button that must end up checked.
    const char* checked;
};

class ModeReplies : public MainWindowFixture, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(ModeReplies, ChooseThePanelAndCheckTheMode) {
    const ModeCase c = GetParam();
    reply(c.line);
    EXPECT_EQ(form->Panel1->isHidden(), c.zoomPanel);
    EXPECT_EQ(form->Panel2->isHidden(), !c.zoomPanel);
    EXPECT_TRUE(control<TLMDRadioButton>(c.checked)->isChecked());
    EXPECT_EQ(sent, Bytes{});
}

// ASP0, ASP1 and ASP2 check buttons 12, 13 and 14, and only ASP2 switches the panels. ASP5 leaves
// the start state: button 12 checked, with Panel2 hidden.
INSTANTIATE_TEST_SUITE_P(Table, ModeReplies,
                         ::testing::Values(ModeCase{"ASP0", false, "LMDRadioButton12"},
                                           ModeCase{"ASP1", false, "LMDRadioButton13"},
                                           ModeCase{"ASP2", true, "LMDRadioButton14"},
                                           ModeCase{"ASP5", false, "LMDRadioButton12"}));

// Radio button replies: the reported choice is checked, and nothing is sent.
struct ChoiceCase {
    // The reply line.
    const char* line;
    // The button it must check.
    const char* checked;
    // The paired button it must leave unchecked.
    const char* unchecked;
};

class ChoiceReplies : public MainWindowFixture, public ::testing::WithParamInterface<ChoiceCase> {};

TEST_P(ChoiceReplies, CheckTheReportedChoiceAndSendNothing) {
    const ChoiceCase c = GetParam();
    reply(c.line);
    EXPECT_TRUE(control<TLMDRadioButton>(c.checked)->isChecked());
    EXPECT_FALSE(control<TLMDRadioButton>(c.unchecked)->isChecked());
    EXPECT_EQ(sent, Bytes{});
}

INSTANTIATE_TEST_SUITE_P(
    Table, ChoiceReplies,
    ::testing::Values(ChoiceCase{"HSMT1", "LMDRadioButton_Horizontalsmooth_on",
                                 "LMDRadioButton_Horizontalsmooth_off"},
                      ChoiceCase{"HSMT0", "LMDRadioButton_Horizontalsmooth_off",
                                 "LMDRadioButton_Horizontalsmooth_on"},
                      ChoiceCase{"LOAD1", "LMDRadioButton2", "LMDRadioButton1"},
                      ChoiceCase{"LOAD0", "LMDRadioButton1", "LMDRadioButton2"},
                      ChoiceCase{"SOGI0", "LMDRadioButton4", "LMDRadioButton3"},
                      ChoiceCase{"SOGI1", "LMDRadioButton3", "LMDRadioButton4"},
                      ChoiceCase{"OPAT3", "LMDRadioButton6", "LMDRadioButton5"},
                      ChoiceCase{"OPAT0", "LMDRadioButton5", "LMDRadioButton6"}));

// User clicks on radio buttons send the choice, also on the button checked
// at start while the device has reported nothing; once the device reports
// that choice, a click on it sends nothing.
struct ClickCase {
    // The radio button to click.
    const char* button;
    // The single command the first click must write.
    QByteArray sent;
    const char* reported; // the reply that makes the device hold the choice
};

class RadioClicks : public MainWindowFixture, public ::testing::WithParamInterface<ClickCase> {};

TEST_P(RadioClicks, SendTheChoiceUnlessTheDeviceHoldsIt) {
    const ClickCase c = GetParam();
    auto* button = control<TLMDRadioButton>(c.button);
    showPageOf(button);
    // The first click writes even on a button checked at start, because no reply has reported that
    // choice yet.
    RadioDriver::clickIndicator(button);
    EXPECT_TRUE(button->isChecked());
    EXPECT_EQ(sent, Bytes{c.sent});
    sent.clear();
    // Once the reply reports the same choice, a second click on the button writes nothing.
    reply(c.reported);
    RadioDriver::clickIndicator(button);
    EXPECT_EQ(sent, Bytes{});
}

INSTANTIATE_TEST_SUITE_P(
    Table, RadioClicks,
    ::testing::Values(
        ClickCase{"LMDRadioButton12", "0a", "ASP0"}, ClickCase{"LMDRadioButton13", "1a", "ASP1"},
        ClickCase{"LMDRadioButton14", "2a", "ASP2"},
        ClickCase{"LMDRadioButton_Horizontalsmooth_on", "1L", "HSMT1"},
        ClickCase{"LMDRadioButton_Horizontalsmooth_off", "0L", "HSMT0"},
        ClickCase{"LMDRadioButton1", "0l", "LOAD0"}, ClickCase{"LMDRadioButton2", "1l", "LOAD1"},
        ClickCase{"LMDRadioButton3", "1E", "SOGI1"}, ClickCase{"LMDRadioButton4", "0E", "SOGI0"},
        ClickCase{"LMDRadioButton5", "0P", "OPAT0"}, ClickCase{"LMDRadioButton6", "1P", "OPAT1"}));

TEST_F(MainWindowFixture, NothingIsSentWhileTheWindowIsBuilt) {
    // Events queued while the window was built are processed first, and none of them may write a
    // command.
    pumpEvents(50);
    EXPECT_EQ(sent, Bytes{});
}

TEST_F(MainWindowFixture, StoreAndRecallAreEnabledOnlyOnThePositionPage) {
    showPageOf(form->PageControl_image);
    QTabBar* tabs = form->PageControl_image->tabBar();
    // Tab 1 is the anti-flicker page, where store and recall are disabled and preset stays
    // enabled. Going back to tab 0 enables store and recall again.
    QTest::mouseClick(tabs, Qt::LeftButton, Qt::NoModifier, tabs->tabRect(1).center());
    EXPECT_EQ(form->PageControl_image->currentWidget(), form->TabSheet_mode);
    EXPECT_FALSE(form->BitBtn_store->isEnabled());
    EXPECT_FALSE(form->BitBtn_recall->isEnabled());
    EXPECT_TRUE(form->BitBtn_preset->isEnabled());
    QTest::mouseClick(tabs, Qt::LeftButton, Qt::NoModifier, tabs->tabRect(0).center());
    EXPECT_TRUE(form->BitBtn_store->isEnabled());
    EXPECT_TRUE(form->BitBtn_recall->isEnabled());
}

TEST_F(MainWindowFixture, ShowingThePositionPageNarrowsTheVerticalBars) {
    showPageOf(form->PageControl_image);
    // The bars are widened first so the check shows that the page switch narrows them, whatever
    // their width was.
    form->ScrollBar3->resize(30, form->ScrollBar3->height());
    form->ScrollBar4->resize(25, form->ScrollBar4->height());
    form->PageControl_image->setCurrentWidget(form->TabSheet_color);
    // Leaving the page and coming back to it sets both widths to 17.
    form->PageControl_image->setCurrentWidget(form->TabSheet_position);
    EXPECT_EQ(form->ScrollBar3->width(), 17);
    EXPECT_EQ(form->ScrollBar4->width(), 17);
}

TEST_F(MainWindowFixture, CaptionsKeepTheirBlanks) {
    // Runs of blanks inside a caption are kept as they are.
    EXPECT_EQ(form->LMDRadioButton13->text(), QStringLiteral("Over   Scan"));
    EXPECT_EQ(form->PAGE_UOVER_SCAN_prev->title(), QStringLiteral("Under/Over Scan"));
    const QTabWidget* pages = form->PageControl_image;
    ASSERT_EQ(pages->count(), 3);
    EXPECT_EQ(pages->tabText(0), QStringLiteral("Position"));
    EXPECT_EQ(pages->tabText(1), QStringLiteral("Anti-Flicker"));
    EXPECT_EQ(pages->tabText(2), QStringLiteral("Color"));
    // The position page is the current one at start.
    EXPECT_EQ(pages->currentWidget(), form->TabSheet_position);
}

// A stored value past 2^31 cannot go into a control: the error box says so
// and later replies are handled as usual.
struct RangeCase {
    // A reply whose value does not fit a control.
    const char* line;
    // A valid reply sent afterwards.
    const char* next;
    const char* label;
    // The label text that the later reply must give.
    const char* text;
};

class OversizedValues : public MainWindowFixture,
                        public ::testing::WithParamInterface<RangeCase> {};

// The oversized reply raises exactly one "Range check error" and writes nothing. The later reply
// must still update its label.
TEST_P(OversizedValues, ReachTheErrorBoxAndTheProgramGoesOn) {
    const RangeCase c = GetParam();
    reply(c.line);
    EXPECT_EQ(errors, QStringList{QStringLiteral("Range check error")});
    EXPECT_EQ(sent, Bytes{});
    reply(c.next);
    EXPECT_EQ(control<QLabel>(c.label)->text(), QString::fromUtf8(c.text));
}

// 2147483648 is 2^31 and 4294967295 is 2^32 - 1, both past the signed 32-bit range. HP129 then
// shows 1, which is 129 - 128.
INSTANTIATE_TEST_SUITE_P(
    Table, OversizedValues,
    ::testing::Values(RangeCase{"HP2147483648", "HP129", "Label_Hpos", "1"},
                      RangeCase{"BLK4294967295", "BLK64", "Label_blkl", "0"},
                      RangeCase{"FLK2147483648", "FLK2", "Label_lvlantiflick", "2"},
                      RangeCase{"REFS3000000000", "REFS0", "label_sous_porteuse", "0\u00B0"}));

} // namespace
