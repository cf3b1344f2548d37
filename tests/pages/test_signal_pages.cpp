// SPDX-License-Identifier: GPL-3.0-or-later
#include "MainWindowFixture.h"
#include "RadioButton.h"
#include "RadioDriver.h"
#include "RadioGroup.h"
#include "SmallCombo.h"
#include "Wait.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>
#include <QtTest/qtestspontaneevent.h>

namespace {

using Bytes = QByteArrayList;

// Radio group replies: the item shown, from nothing selected at start; a
// report is never sent back.
struct GroupCase {
    const char* line;
    const char* group;
    int index;
};

class GroupReplies : public MainWindowFixture, public ::testing::WithParamInterface<GroupCase> {};

TEST_P(GroupReplies, SelectTheItemAndSendNothing) {
    const GroupCase c = GetParam();
    auto* group = control<TRadioGroup>(c.group);
    EXPECT_EQ(group->ItemIndex(), -1);
    reply(c.line);
    EXPECT_EQ(group->ItemIndex(), c.index);
    EXPECT_EQ(sent, Bytes{});
}

INSTANTIATE_TEST_SUITE_P(Table, GroupReplies,
                         ::testing::Values(GroupCase{"RGBI0", "RadioGroup_RGBI", 0},
                                           GroupCase{"RGBI1", "RadioGroup_RGBI", 1},
                                           GroupCase{"OSIG2", "RadioGroup_signal_sortie", 2},
                                           GroupCase{"OSIG7", "RadioGroup_signal_sortie", 2},
                                           GroupCase{"GLD1", "RadioGroup_gload", 1},
                                           GroupCase{"GLD0", "RadioGroup_gload", 0}));

struct InputCase {
    const char* line;
    bool colourShown;
};

class ComputerInput : public MainWindowFixture, public ::testing::WithParamInterface<InputCase> {};

TEST_P(ComputerInput, DviHidesTheColourPageAndHorizontalSmoothing) {
    const InputCase c = GetParam();
    reply("RGBI1");
    reply(c.line);
    QTabWidget* pages = form->PageControl_image;
    EXPECT_EQ(pages->isTabVisible(pages->indexOf(form->TabSheet_color)), c.colourShown);
    EXPECT_EQ(form->GroupBox6->isHidden(), !c.colourShown);
}

INSTANTIATE_TEST_SUITE_P(Table, ComputerInput,
                         ::testing::Values(InputCase{"RGBI1", false}, InputCase{"RGBI0", true}));

// User clicks on radio group items send the item index.
struct GroupClick {
    const char* group;
    int item;
    QByteArray sent;
};

class GroupClicks : public MainWindowFixture, public ::testing::WithParamInterface<GroupClick> {};

TEST_P(GroupClicks, SendTheItemIndex) {
    const GroupClick c = GetParam();
    auto* group = control<TRadioGroup>(c.group);
    showPageOf(group);
    form->Panel_CacheOutYUV->hide();
    QRadioButton* button = group->button(c.item);
    RadioDriver::clickIndicator(button);
    EXPECT_EQ(group->ItemIndex(), c.item);
    EXPECT_EQ(sent, Bytes{c.sent});
}

INSTANTIATE_TEST_SUITE_P(Table, GroupClicks,
                         ::testing::Values(GroupClick{"RadioGroup_RGBI", 1, "1D"},
                                           GroupClick{"RadioGroup_signal_sortie", 0, "0e"},
                                           GroupClick{"RadioGroup_signal_sortie", 2, "2e"},
                                           GroupClick{"RadioGroup_gload", 1, "1GL"}));

// Clicks the window where the "YUV" item's indicator sits, as the user would:
// whatever lies on top there gets the click.
void clickWhereYuvIs(TForm1* form) {
    QRadioButton* yuv = form->RadioGroup_signal_sortie->button(0);
    const QPoint at = yuv->mapTo(form, RadioDriver::indicatorCentre(yuv));
    QTest::mouseClick(form->windowHandle(), Qt::LeftButton, Qt::NoModifier, at);
}

TEST_F(MainWindowFixture, TheCoverPanelKeepsYuvFromBeingPicked) {
    showPageOf(form->RadioGroup_signal_sortie);
    EXPECT_FALSE(form->Panel_CacheOutYUV->isHidden());
    QRadioButton* yuv = form->RadioGroup_signal_sortie->button(0);
    const QPoint indicator = yuv->mapTo(form->TabSheet_Output, RadioDriver::indicatorCentre(yuv));
    ASSERT_TRUE(form->Panel_CacheOutYUV->geometry().contains(indicator));
    clickWhereYuvIs(form);
    EXPECT_EQ(form->RadioGroup_signal_sortie->ItemIndex(), -1);
    EXPECT_EQ(sent, Bytes{});

    reply("DEV64"); // a model with YUV output: the cover goes
    EXPECT_TRUE(form->Panel_CacheOutYUV->isHidden());
    clickWhereYuvIs(form);
    EXPECT_EQ(form->RadioGroup_signal_sortie->ItemIndex(), 0);
    EXPECT_EQ(sent, Bytes{"0e"});
}

// The covered choice is out of reach of the keyboard too: neither the focus
// chain nor the group's arrow keys pick it. Once uncovered, Up picks it.
TEST_F(MainWindowFixture, TheCoveredYuvChoiceTakesNeitherFocusNorKeys) {
    showPageOf(form->RadioGroup_signal_sortie);
    reply("OSIG1");
    sent.clear();
    QRadioButton* yuv = form->RadioGroup_signal_sortie->button(0);
    QRadioButton* rgbs = form->RadioGroup_signal_sortie->button(1);
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form));
    rgbs->setFocus();
    ASSERT_TRUE(rgbs->hasFocus());
    QTest::keyClick(rgbs, Qt::Key_Up);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
    EXPECT_EQ(form->RadioGroup_signal_sortie->ItemIndex(), 1);
    EXPECT_EQ(sent, Bytes{});
    yuv->setFocus();
    EXPECT_FALSE(yuv->hasFocus());
    QTest::keyClick(rgbs, Qt::Key_Backtab);
    EXPECT_FALSE(yuv->hasFocus());

    reply("DEV64");
    rgbs->setFocus();
    QTest::keyClick(rgbs, Qt::Key_Up);
    EXPECT_EQ(form->RadioGroup_signal_sortie->ItemIndex(), 0);
    EXPECT_EQ(sent, Bytes{"0e"});
}

// The model's optional controls of these pages, by device type reply.
struct ModelCase {
    const char* line;
    bool genlock;
};

class ModelControls : public MainWindowFixture, public ::testing::WithParamInterface<ModelCase> {};

TEST_P(ModelControls, FollowTheDeviceType) {
    const ModelCase c = GetParam();
    reply(c.line);
    EXPECT_FALSE(form->RadioGroup_RGBI->isHidden());
    EXPECT_FALSE(form->RadioGroup_signal_sortie->isHidden());
    EXPECT_TRUE(form->Panel_CacheOutYUV->isHidden());
    EXPECT_EQ(form->genlock1->isVisible(), c.genlock);
    EXPECT_EQ(form->Label_GLKREQ->isHidden(), !c.genlock);
    EXPECT_EQ(form->SmallCombo_GLKREQ->isHidden(), !c.genlock);
}

INSTANTIATE_TEST_SUITE_P(Table, ModelControls,
                         ::testing::Values(ModelCase{"DEV64", false}, ModelCase{"DEV65", true}));

TEST_F(MainWindowFixture, WithoutADeviceTheChoicesHideAndTheCoverShows) {
    reply("DEV65");
    reply("DEV0");
    EXPECT_TRUE(form->RadioGroup_RGBI->isHidden());
    EXPECT_TRUE(form->RadioGroup_signal_sortie->isHidden());
    EXPECT_FALSE(form->Panel_CacheOutYUV->isHidden());
    EXPECT_FALSE(form->genlock1->isVisible());
}

// With the output signal choice hidden, the cover is not a strip of another
// colour: it shows the page as it is around it.
TEST_F(MainWindowFixture, WithoutADeviceTheCoverLooksLikeThePage) {
    reply("DEV65");
    reply("DEV0");
    showPageOf(form->Panel_CacheOutYUV);
    QApplication::processEvents();
    QWidget* pages = form->PageControl1;
    const QImage shot = pages->grab().toImage();
    const QRect cover(form->Panel_CacheOutYUV->mapTo(pages, QPoint(0, 0)),
                      form->Panel_CacheOutYUV->size());
    ASSERT_FALSE(cover.isEmpty());
    const QColor page = shot.pixelColor(cover.left() - 6, cover.center().y());
    for (int x = cover.left(); x <= cover.right(); x += 4)
        for (int y = cover.top(); y <= cover.bottom(); y += 3)
            EXPECT_EQ(shot.pixelColor(x, y), page) << x << "," << y;
}

// Output rate replies: the item shown, and nothing sent.
struct RateCase {
    const char* line;
    int index;
    const char* text;
};

class OutputRateReplies : public MainWindowFixture,
                          public ::testing::WithParamInterface<RateCase> {};

TEST_P(OutputRateReplies, ShowTheReportedRate) {
    const RateCase c = GetParam();
    reply(c.line);
    EXPECT_EQ(form->SmallCombo_GLKREQ->ItemIndex(), c.index);
    EXPECT_EQ(form->SmallCombo_GLKREQ->Text(), QString::fromUtf8(c.text));
    EXPECT_EQ(sent, Bytes{});
}

INSTANTIATE_TEST_SUITE_P(Table, OutputRateReplies,
                         ::testing::Values(RateCase{"REFR1", 1, "genlock"},
                                           RateCase{"REFR0", 0, "internal"},
                                           RateCase{"REFR7", -1, ""}));

// Picks in the output-rate menu, from "internal" shown at start.
struct PickCase {
    const char* item;
    QByteArray sent;
};

class OutputRatePicks : public MainWindowFixture, public ::testing::WithParamInterface<PickCase> {};

TEST_P(OutputRatePicks, SendTheRateEvenWhenAlreadyShown) {
    const PickCase c = GetParam();
    TSmallCombo* combo = form->SmallCombo_GLKREQ;
    showPageOf(combo);
    EXPECT_EQ(combo->Text(), QStringLiteral("internal"));
    QTest::mouseClick(combo->button(), Qt::LeftButton);
    QMenu* menu = form->PopupMenu_GLKREQ;
    ASSERT_TRUE(waitFor([&] { return menu->isVisible(); }));
    QAction* item = menu->findChild<QAction*>(QLatin1String(c.item));
    ASSERT_TRUE(item);
    QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(item).center());
    EXPECT_EQ(sent, Bytes{c.sent});
}

INSTANTIATE_TEST_SUITE_P(Table, OutputRatePicks,
                         ::testing::Values(PickCase{"internal1", "0GR"},
                                           PickCase{"genlock1", "1GR"}));

// One step of the wheel over the middle of the control, as the window
// system delivers it (spontaneous: an ignored wheel goes on to the parents).
void turnWheel(QWidget* control, int delta) {
    const QPointF centre = QRectF(control->rect()).center();
    QWheelEvent wheel(centre, control->mapToGlobal(centre), QPoint(), QPoint(0, delta),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QSpontaneKeyEvent::setSpontaneous(&wheel);
    qApp->notify(control, &wheel); // as QTest's mouse events: sendEvent would clear the mark
}

// The wheel never changes the closed output standard list nor the output
// rate selector, with or without the focus, and never gives them the focus.
TEST_F(MainWindowFixture, TheWheelChangesNoClosedChoice) {
    showPageOf(form->ComboBox_OFMT);
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form));
    reply("DEV65"); // a model with an output rate
    reply("REFR0");
    sent.clear();
    QWidget* rate = form->SmallCombo_GLKREQ->textBox();
    for (QWidget* control : {static_cast<QWidget*>(form->ComboBox_OFMT), rate}) {
        for (bool focused : {false, true}) {
            if (focused)
                control->setFocus();
            else
                form->PageControl1->setFocus();
            for (int delta : {-120, -120, 120})
                turnWheel(control, delta);
            EXPECT_EQ(control->hasFocus(), focused) << control->objectName().toStdString();
        }
    }
    EXPECT_EQ(form->ComboBox_OFMT->currentIndex(), 0);
    EXPECT_EQ(form->SmallCombo_GLKREQ->ItemIndex(), 0);
    EXPECT_EQ(sent, Bytes{});
}

// A wheel over a closed choice goes on to the page around it: where that
// page scrolls (here the window's pages in a scroll area, the window made
// small), the page moves and the choice stays as it was.
TEST_F(MainWindowFixture, TheWheelOverAClosedChoiceScrollsAPageThatScrolls) {
    auto* area = new QScrollArea;
    area->setWidget(form->takeCentralWidget());
    form->setCentralWidget(area);
    form->resize(form->width(), form->menuBar()->height() + 60);
    showPageOf(form->ComboBox_OFMT);
    reply("DEV65"); // a model with an output rate
    reply("REFR0");
    sent.clear();
    QScrollBar* page = area->verticalScrollBar();
    ASSERT_TRUE(waitFor([&] { return page->maximum() > 0; }));
    QWidget* rate = form->SmallCombo_GLKREQ->textBox();
    for (QWidget* control : {static_cast<QWidget*>(form->ComboBox_OFMT), rate}) {
        const std::string name = control->objectName().toStdString();
        control->setFocus();
        page->setValue(page->maximum() / 2);
        const int middle = page->value();
        turnWheel(control, -120);
        EXPECT_GT(page->value(), middle) << name; // down the page
        turnWheel(control, 120);
        EXPECT_LT(page->value(), page->maximum()) << name; // and back up
        EXPECT_TRUE(control->hasFocus()) << name;
    }
    EXPECT_EQ(form->ComboBox_OFMT->currentIndex(), 0);
    EXPECT_EQ(form->SmallCombo_GLKREQ->ItemIndex(), 0);
    EXPECT_EQ(sent, Bytes{});
}

TEST_F(MainWindowFixture, PickingAnOutputStandardSendsItAndTheReplyShowsIt) {
    QComboBox* combo = form->ComboBox_OFMT;
    showPageOf(combo);
    ASSERT_EQ(combo->count(), 3);
    EXPECT_EQ(combo->itemText(0), QStringLiteral("NTSC      (59,94 Hz)"));
    EXPECT_EQ(combo->itemText(1), QStringLiteral("PAL         (50      Hz)"));
    EXPECT_EQ(combo->itemText(2), QStringLiteral("NTSC  J  (59,94 Hz)"));
    EXPECT_EQ(combo->currentIndex(), 0);
    combo->setFocus();
    // Down opens the list (a closed list does not step); the choice in it is sent.
    QTest::keyClick(combo, Qt::Key_Down);
    EXPECT_EQ(sent, Bytes{});
    ASSERT_TRUE(combo->view()->isVisible());
    QTest::keyClick(combo->view(), Qt::Key_Down);
    QTest::keyClick(combo->view(), Qt::Key_Return);
    EXPECT_EQ(sent, Bytes{"1F"});
    sent.clear();
    reply("OFMT2");
    EXPECT_EQ(combo->currentIndex(), 2);
    EXPECT_EQ(sent, Bytes{});
}

TEST_F(MainWindowFixture, AnItemIndexOfMinusOneReachesTheErrorBox) {
    TRadioGroup* group = form->RadioGroup_RGBI;
    ASSERT_EQ(group->ItemIndex(), -1);
    group->OnClick(group);
    EXPECT_EQ(errors, QStringList{QStringLiteral("Range check error")});
    EXPECT_EQ(sent, Bytes{});
}

TEST_F(MainWindowFixture, AnOversizedChoiceReachesTheErrorBoxAndTheProgramGoesOn) {
    reply("OSIG2147483648");
    reply("REFR2147483648");
    EXPECT_EQ(errors, QStringList(2, QStringLiteral("Range check error")));
    reply("OSIG1");
    EXPECT_EQ(form->RadioGroup_signal_sortie->ItemIndex(), 1);
}

TEST_F(MainWindowFixture, TheInputTabComesFirstWithItsStartChoices) {
    EXPECT_EQ(form->PageControl1->currentWidget(), form->TabSheet_Input);
    EXPECT_TRUE(form->LMDRadioButton1->isChecked());
    EXPECT_TRUE(form->LMDRadioButton3->isChecked());
    EXPECT_TRUE(form->LMDRadioButton5->isChecked());
    EXPECT_EQ(form->Label_gen->text(), QStringLiteral("...."));
    EXPECT_EQ(form->label_sous_porteuse->text(), QStringLiteral("...."));
    EXPECT_EQ(form->SmallCombo_GLKREQ->geometry(), QRect(96, 72, 161, 21));
}

} // namespace
