// SPDX-License-Identifier: GPL-3.0-or-later
#include "MainWindowFixture.h"
#include "MessageBoxAnswer.h"
#include "Wait.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace {

// ----- Confirmations ---------------------------------------------------------

enum class Command { Preset, EraseItem, DefaultItem, DefaultToolButton };
// Close answers with the box's close control and Escape with the Escape key. Neither is the
// refusing button.
enum class Reply { Accept, Refuse, Close, Escape };

// The name becomes the test's name through the instantiation's lambda. sends tells whether the
// command's bytes should go out after the answer.
struct ConfirmCase {
    const char* name;
    Command command;
    Reply reply;
    bool sends;
};

// gtest uses PrintTo to show a parameter in failure messages, so a case prints as its name instead
// of as raw bytes.
void PrintTo(const ConfirmCase& c, std::ostream* os) {
    *os << c.name;
}

struct ConfirmationText {
    QString question;
    QString accept;
    QString refuse;
    QByteArray sent;
};

// The expected text, captions and bytes for each command. Both Default commands share one entry,
// so the menu item and the tool button must ask the same question and send "1Y". The trailing
// return is reached only for a value outside the enum.
ConfirmationText confirmationFor(Command command) {
    switch (command) {
    case Command::Preset:
        return {"Are you sure you want to set all image parameters to the factory settings ?",
                "&Yes", "&No", "1yp"};
    case Command::EraseItem:
        return {"Are you sure you want erase all memories ?", "OK", "Cancel", "1ye"};
    case Command::DefaultItem:
    case Command::DefaultToolButton:
        return {"Are you sure you want default value ?", "OK", "Cancel", "1Y"};
    }
    return {};
}

class Confirmation : public MainWindowFixture, public ::testing::WithParamInterface<ConfirmCase> {
protected:
    void run(Command command) {
        switch (command) {
        case Command::Preset:
            QTest::mouseClick(form->BitBtn_preset, Qt::LeftButton);
            break;
        case Command::EraseItem:
            form->EraseALLmemories1->trigger();
            break;
        case Command::DefaultItem:
            form->Default1->trigger();
            break;
        case Command::DefaultToolButton:
            QTest::mouseClick(form->ToolButton_DefaultValue, Qt::LeftButton);
            break;
        }
    }
};

// The answering helper is built before run() because the box appears while run() executes.
TEST_P(Confirmation, AsksThenSendsOnlyOnTheAcceptingAnswer) {
    const ConfirmCase c = GetParam();
    const ConfirmationText expected = confirmationFor(c.command);
    MessageBoxAnswer::Answer answer;
    switch (c.reply) {
    case Reply::Accept:
        answer = MessageBoxAnswer::click(expected.accept);
        break;
    case Reply::Refuse:
        answer = MessageBoxAnswer::click(expected.refuse);
        break;
    case Reply::Close:
        answer = MessageBoxAnswer::closeBox();
        break;
    case Reply::Escape:
        answer = MessageBoxAnswer::escapeKey();
        break;
    }
    MessageBoxAnswer box(answer);

    run(c.command);

    ASSERT_TRUE(box.seen().shown);
    EXPECT_EQ(box.seen().icon, QMessageBox::Question);
    EXPECT_EQ(box.seen().title, "Confirm");
    EXPECT_EQ(box.seen().text, expected.question);
    // Both the expected and the reported captions are compared as a sorted list, so the check does
    // not depend on the order the buttons are laid out in.
    QStringList buttons{expected.accept, expected.refuse};
    buttons.sort();
    EXPECT_EQ(box.seen().buttonTexts, buttons);
    // Accepting sends exactly one string; refusing, closing and Escape send nothing. For example,
    // PresetYes expects {"1yp"} and PresetClosed expects {}.
    EXPECT_EQ(sent, c.sends ? QByteArrayList{expected.sent} : QByteArrayList{});
}

INSTANTIATE_TEST_SUITE_P(
    Commands, Confirmation,
    ::testing::Values(ConfirmCase{"PresetYes", Command::Preset, Reply::Accept, true},
                      ConfirmCase{"PresetNo", Command::Preset, Reply::Refuse, false},
                      ConfirmCase{"PresetClosed", Command::Preset, Reply::Close, false},
                      ConfirmCase{"EraseOk", Command::EraseItem, Reply::Accept, true},
                      ConfirmCase{"EraseCancel", Command::EraseItem, Reply::Refuse, false},
                      ConfirmCase{"EraseEscape", Command::EraseItem, Reply::Escape, false},
                      ConfirmCase{"DefaultOk", Command::DefaultItem, Reply::Accept, true},
                      ConfirmCase{"DefaultCancel", Command::DefaultItem, Reply::Refuse, false},
                      ConfirmCase{"DefaultClosed", Command::DefaultItem, Reply::Close, false},
                      ConfirmCase{"DefaultButtonOk", Command::DefaultToolButton, Reply::Accept,
                                  true}),
    [](const auto& info) { return std::string(info.param.name); });

// ----- Stand-by ----------------------------------------------------------------

using StandBy = MainWindowFixture;

QColor captionColour(const QLabel* panel) {
    return panel->palette().color(QPalette::WindowText);
}

// Triggering On1 only sends "1ZZ": no item, panel or tool button changes until the STBY1 reply
// arrives.
TEST_F(StandBy, OnSendsAndThePanelFollowsOnlyTheReply) {
    form->On1->trigger();

    EXPECT_EQ(sent, QByteArrayList{"1ZZ"});
    EXPECT_FALSE(form->On1->isChecked());
    EXPECT_FALSE(form->Off1->isChecked());
    EXPECT_TRUE(form->Panel_StandBy->isHidden());
    EXPECT_FALSE(form->ToolButton_StandBy->isChecked());

    reply("STBY1");

    EXPECT_TRUE(form->On1->isChecked());
    EXPECT_FALSE(form->Off1->isChecked());
    EXPECT_TRUE(form->Panel_StandBy->isVisible());
    EXPECT_TRUE(form->ToolButton_StandBy->isChecked());
}

// Each title tick flips the caption from its red start, which gives black, red, black, red over
// four ticks.
TEST_F(StandBy, CaptionBlinksRedAndBlackOnTheTitleTick) {
    reply("STBY1");
    ASSERT_EQ(captionColour(form->Panel_StandBy), QColor(Qt::red));

    QList<QColor> colours;
    for (int tick = 0; tick < 4; ++tick) {
        form->Timer2Timer();
        colours << captionColour(form->Panel_StandBy);
    }

    EXPECT_EQ(colours, (QList<QColor>{Qt::black, Qt::red, Qt::black, Qt::red}));
    // The button keeps its own regular black type throughout.
    EXPECT_EQ(form->Button_StandByOff->palette().color(QPalette::ButtonText), QColor(Qt::black));
    EXPECT_FALSE(form->Button_StandByOff->font().bold());
}

// The panel stays visible after the click and leaves only with STBY0. After that, title ticks no
// longer change the caption colour.
TEST_F(StandBy, OffButtonSendsAndThePanelGoesWithTheReply) {
    reply("STBY1");
    form->Timer2Timer();

    QTest::mouseClick(form->Button_StandByOff, Qt::LeftButton);

    EXPECT_EQ(sent, QByteArrayList{"0ZZ"});
    EXPECT_TRUE(form->Panel_StandBy->isVisible());

    reply("STBY0");

    EXPECT_TRUE(form->Panel_StandBy->isHidden());
    EXPECT_TRUE(form->Off1->isChecked());
    EXPECT_FALSE(form->On1->isChecked());
    EXPECT_FALSE(form->ToolButton_StandBy->isChecked());
    const QColor before = captionColour(form->Panel_StandBy);
    form->Timer2Timer();
    form->Timer2Timer();
    EXPECT_EQ(captionColour(form->Panel_StandBy), before);
}

// Off1 sends "0ZZ", but the checks keep showing what the device last reported (On1) until a reply
// says otherwise.
TEST_F(StandBy, MenuOffSendsAndKeepsTheReportedItemChecked) {
    reply("STBY1");

    form->Off1->trigger();

    EXPECT_EQ(sent, QByteArrayList{"0ZZ"});
    EXPECT_TRUE(form->On1->isChecked());
    EXPECT_FALSE(form->Off1->isChecked());
}

// The timer looks for an open popup every 10 ms and closes it, so the menu the click opens cannot
// hold up the test. The menu must be StandBy1, and opening it sends nothing.
TEST_F(StandBy, ToolButtonDropsTheItemsDownAndKeepsTheReportedState) {
    reply("STBY1");
    QMenu* shown = nullptr;
    QTimer dismiss;
    QObject::connect(&dismiss, &QTimer::timeout, [&] {
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            shown = menu;
            menu->close();
        }
    });
    dismiss.start(10);

    QTest::mouseClick(form->ToolButton_StandBy, Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return shown != nullptr; }));

    EXPECT_EQ(shown, form->StandBy1);
    EXPECT_TRUE(form->ToolButton_StandBy->isChecked());
    EXPECT_TRUE(sent.isEmpty());
}

// ----- Front-panel lock ----------------------------------------------------------

struct LockCase {
    // locked is whether the reply should leave the Lock item checked.
    const char* reply;
    bool locked;
};

class LockReply : public MainWindowFixture, public ::testing::WithParamInterface<LockCase> {};

// Only LOCK1 checks Lock. Any other value, LOCK2 included, checks Unlock.
TEST_P(LockReply, ChecksLockOnlyForOne) {
    reply(GetParam().reply);

    EXPECT_EQ(form->Lock_lock->isChecked(), GetParam().locked);
    EXPECT_EQ(form->Unlock_unlock->isChecked(), !GetParam().locked);
}

INSTANTIATE_TEST_SUITE_P(Values, LockReply,
                         ::testing::Values(LockCase{"LOCK1", true}, LockCase{"LOCK0", false},
                                           LockCase{"LOCK2", false}));

using Lock = MainWindowFixture;

// Triggering an item does not check it, only the reply does. So after Unlock sends "0yl", Lock
// stays checked because no LOCK0 has come.
TEST_F(Lock, ItemsSendAndTheCheckFollowsTheReply) {
    form->Lock_lock->trigger();
    EXPECT_FALSE(form->Lock_lock->isChecked());
    reply("LOCK1");
    form->Unlock_unlock->trigger();

    EXPECT_EQ(sent, (QByteArrayList{"1yl", "0yl"}));
    EXPECT_TRUE(form->Lock_lock->isChecked());
    EXPECT_FALSE(form->Unlock_unlock->isChecked());
}

// ----- Freeze ----------------------------------------------------------------------

using Freeze = MainWindowFixture;

// The cache key identifies an icon, so comparing keys tells which ImageList2 picture a button
// shows.
qint64 iconKey(const QIcon& icon) {
    return icon.cacheKey();
}

// The button's check flips at each click, yet both clicks send "1z". Without a reply the device
// still counts as not frozen, and the tool button stays unchecked.
TEST_F(Freeze, TwoClicksBeforeAReplyBothAskToFreeze) {
    QTest::mouseClick(form->SpeedButton_Freeze, Qt::LeftButton);
    EXPECT_TRUE(form->SpeedButton_Freeze->isChecked()); // flips at the click
    QTest::mouseClick(form->SpeedButton_Freeze, Qt::LeftButton);

    EXPECT_EQ(sent, (QByteArrayList{"1z", "1z"}));
    EXPECT_FALSE(form->ToolButton_Freeze->isChecked());
}

// FRZ1 checks both buttons. Clicking the tool button sends "0z" but keeps it checked until FRZ0
// arrives.
TEST_F(Freeze, ReplySetsBothButtonsAndTheToolButtonUnfreezes) {
    QTest::mouseClick(form->SpeedButton_Freeze, Qt::LeftButton);
    QTest::mouseClick(form->SpeedButton_Freeze, Qt::LeftButton); // released again
    reply("FRZ1");

    EXPECT_TRUE(form->SpeedButton_Freeze->isChecked());
    EXPECT_TRUE(form->ToolButton_Freeze->isChecked());

    QTest::mouseClick(form->ToolButton_Freeze, Qt::LeftButton);
    EXPECT_TRUE(form->ToolButton_Freeze->isChecked()); // until the device says otherwise
    reply("FRZ0");

    EXPECT_EQ(sent, (QByteArrayList{"1z", "1z", "0z"}));
    EXPECT_FALSE(form->SpeedButton_Freeze->isChecked());
    EXPECT_FALSE(form->ToolButton_Freeze->isChecked());
}

TEST_F(Freeze, ActionSendsTheOppositeOfTheReportedState) {
    reply("FRZ1");
    form->Action_Freeze->trigger();
    EXPECT_EQ(sent, QByteArrayList{"0z"});
}

// While frozen, each blink alternates picture 8 and bold with picture 7 and regular type, starting
// with 8. After FRZ0, every tick leaves picture 7 and regular type.
TEST_F(Freeze, PictureAndCaptionBlinkWhileFrozenAndRestWhenNot) {
    const qint64 picture7 = iconKey(form->ImageList2.at(7));
    const qint64 picture8 = iconKey(form->ImageList2.at(8));
    reply("FRZ1");

    QList<qint64> pictures;
    QList<bool> bold;
    for (int tick = 0; tick < 3; ++tick) {
        form->FreezeBlink();
        pictures << iconKey(form->ToolButton_Freeze->icon());
        bold << form->SpeedButton_Freeze->font().bold();
    }
    EXPECT_EQ(pictures, (QList<qint64>{picture8, picture7, picture8}));
    EXPECT_EQ(bold, (QList<bool>{true, false, true}));

    reply("FRZ0");
    for (int tick = 0; tick < 2; ++tick) {
        form->FreezeBlink();
        EXPECT_EQ(iconKey(form->ToolButton_Freeze->icon()), picture7);
        EXPECT_FALSE(form->SpeedButton_Freeze->font().bold());
    }
}

} // namespace
