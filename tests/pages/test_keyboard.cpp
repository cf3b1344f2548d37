// SPDX-License-Identifier: GPL-3.0-or-later
// The main window by keyboard alone, its port on a real pseudo-terminal: the
// bytes on the line show what each key sent, and a stray key sends nothing.
#include "BarValueDialog.h"
#include "MenuLetters.h"
#include "ModalAnswers.h"
#include "Orbex_d.h"
#include "Pty.h"
#include "RadioButton.h"
#include "RadioGroup.h"
#include "ScrollBar.h"
#include "SmallCombo.h"
#include "TabSheet.h"
#include "TabWalk.h"
#include "Unit_About.h"
#include "Unit_Orbex.h"
#include "Wait.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

class KeyboardOnLine : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(pty.isValid());
        form.Timer1->stop();
        form.Timer2->stop();
        form.Orbex_D->setPortName(pty.slavePath());
        form.show();
        QApplication::setActiveWindow(&form);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    }

    // A device reply, as the port hands it to the driver.
    void reply(const QByteArray& line) { form.Orbex_D->ReceiveData(line + "\r\n"); }

    // What reached the line before a marker sent now, without the driver's
    // own device-type queries: the keys pressed before are all handled by then.
    QByteArray sentUntilMarker() {
        static const QByteArray marker = "<marker>";
        form.Orbex_D->SendRaw(marker);
        QByteArray line;
        QDeadlineTimer deadline(10000);
        while (!line.contains(marker) && !deadline.hasExpired())
            line += pty.read(100, 20);
        EXPECT_TRUE(line.contains(marker));
        return line.left(line.indexOf(marker)).replace("?", "");
    }

    void press(QWidget* target, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(target, Qt::Key(key), modifiers);
    }
    void pressOnFocus(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QWidget* focus = QApplication::focusWidget();
        ASSERT_TRUE(focus);
        press(focus, key, modifiers);
    }
    void focus(QWidget* control) {
        control->setFocus(Qt::OtherFocusReason);
        ASSERT_TRUE(waitFor([&] { return control->hasFocus(); }));
    }

    // The controls Tab reaches from `from`, in order, until it comes back.
    QList<QWidget*> tabChain(QWidget* from) {
        QList<QWidget*> chain;
        focus(from);
        for (int i = 0; i < 200; ++i) {
            pressOnFocus(Qt::Key_Tab);
            QWidget* now = QApplication::focusWidget();
            if (!now || now == from)
                break;
            chain << now;
        }
        return chain;
    }

    Pty pty;
    TForm1 form;
};

using Keys = std::pair<int, Qt::KeyboardModifiers>;

TEST_F(KeyboardOnLine, TheOutputRateOpensFromEveryDropDownKeyWithItsItemMarked) {
    form.PageControl1->setCurrentWidget(form.TabSheet_Output);
    reply("REFR1"); // genlock
    ASSERT_EQ(form.SmallCombo_GLKREQ->ItemIndex(), 1);
    sentUntilMarker();
    QLineEdit* box = form.SmallCombo_GLKREQ->textBox();
    const Keys opening[] = {{Qt::Key_Down, Qt::AltModifier},
                            {Qt::Key_F4, Qt::NoModifier},
                            {Qt::Key_Space, Qt::NoModifier},
                            {Qt::Key_Return, Qt::NoModifier},
                            {Qt::Key_Enter, Qt::KeypadModifier}};
    for (const auto& [key, modifiers] : opening) {
        focus(box);
        press(box, key, modifiers);
        QMenu* menu = form.SmallCombo_GLKREQ->shownMenu();
        ASSERT_TRUE(menu && menu->isVisible()) << key;
        EXPECT_EQ(menu->activeAction(), form.genlock1) << key;
        press(menu, Qt::Key_Escape);
        EXPECT_TRUE(waitFor([&] { return !menu->isVisible(); })) << key;
    }
    // Keys that open nothing and choose nothing while it is closed.
    focus(box);
    for (int key : {Qt::Key_Up, Qt::Key_Down, Qt::Key_A, Qt::Key_G})
        press(box, key);
    EXPECT_EQ(sentUntilMarker(), "");
    EXPECT_EQ(form.SmallCombo_GLKREQ->ItemIndex(), 1);
}

TEST_F(KeyboardOnLine, TheOutputRateIsChosenByArrowsAndEnterAndSentOnce) {
    form.PageControl1->setCurrentWidget(form.TabSheet_Output);
    QLineEdit* box = form.SmallCombo_GLKREQ->textBox();
    focus(box);
    press(box, Qt::Key_F4);
    QMenu* menu = form.SmallCombo_GLKREQ->shownMenu();
    ASSERT_TRUE(menu->isVisible());
    EXPECT_EQ(menu->activeAction(), form.internal1);
    press(menu, Qt::Key_Down);
    EXPECT_EQ(menu->activeAction(), form.genlock1);
    press(menu, Qt::Key_Return);
    EXPECT_EQ(sentUntilMarker(), "1GR");
    EXPECT_EQ(form.SmallCombo_GLKREQ->ItemIndex(), 1);
    EXPECT_FALSE(menu->isVisible());

    // Moving inside the list and leaving with Escape sends nothing.
    press(box, Qt::Key_Space);
    press(menu, Qt::Key_Up);
    press(menu, Qt::Key_Escape);
    EXPECT_EQ(sentUntilMarker(), "");
}

TEST_F(KeyboardOnLine, TheOutputStandardDoesNotStepWhileClosed) {
    form.PageControl1->setCurrentWidget(form.TabSheet_Output);
    QComboBox* standard = form.ComboBox_OFMT;
    focus(standard);
    for (int key : {Qt::Key_Down, Qt::Key_Up, Qt::Key_PageDown, Qt::Key_End, Qt::Key_Home}) {
        press(standard, key);
        EXPECT_TRUE(waitFor([&] { return standard->view()->isVisible(); })) << key;
        EXPECT_EQ(standard->currentIndex(), 0) << key;
        standard->hidePopup();
        ASSERT_TRUE(waitFor([&] { return !standard->view()->isVisible(); }));
    }
    for (int key : {Qt::Key_P, Qt::Key_N})
        press(standard, key); // typing would pick the item starting with it
    EXPECT_EQ(sentUntilMarker(), "");
    EXPECT_EQ(standard->currentIndex(), 0);

    // From NTSC to NTSC J inside the open list: only the choice is sent.
    press(standard, Qt::Key_Down);
    ASSERT_TRUE(waitFor([&] { return standard->view()->isVisible(); }));
    press(standard->view(), Qt::Key_Down);
    press(standard->view(), Qt::Key_Down);
    press(standard->view(), Qt::Key_Return);
    EXPECT_EQ(sentUntilMarker(), "2F");
}

// Tab enters a pair of radio buttons on the checked one, also after the
// device changed which one that is; Space there sends nothing, arrows move
// the choice as they always did.
// The arrows on a focused page tab turn the pages and send nothing.
TEST_F(KeyboardOnLine, ArrowsOnAPageTabTurnThePages) {
    reply("DEV65"); // every page shown
    form.PageControl1->setCurrentWidget(form.TabSheet_Input);
    sentUntilMarker();
    focus(form.PageControl1->tabBar());
    pressOnFocus(Qt::Key_Right);
    EXPECT_EQ(form.PageControl1->currentWidget(), form.TabSheet_Output);
    pressOnFocus(Qt::Key_Left);
    EXPECT_EQ(form.PageControl1->currentWidget(), form.TabSheet_Input);
    // Ctrl+Tab turns one page from any control on it, Ctrl+Shift+Tab back.
    focus(form.RadioGroup_RGBI->button(0));
    pressOnFocus(Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(form.PageControl1->currentWidget(), form.TabSheet_Output);
    focus(form.ComboBox_OFMT); // a closed drop-down lets the page turn too
    pressOnFocus(Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(form.PageControl1->currentWidget(), form.TabSheet_Input);
    EXPECT_EQ(sentUntilMarker(), "");
}

TEST_F(KeyboardOnLine, TabLandsOnTheCheckedRadioButtonSoSpaceSendsNothing) {
    form.PageControl1->setCurrentWidget(form.TabSheet_Input);
    reply("RGBI0");
    reply("SOGI0"); // "No", the second button of its pair
    reply("LOAD0"); // "Hi-Z", the second button of its pair
    sentUntilMarker();
    ASSERT_TRUE(form.LMDRadioButton4->isChecked());
    ASSERT_TRUE(form.LMDRadioButton1->isChecked());

    focus(form.RadioGroup_RGBI->button(0));
    pressOnFocus(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), form.LMDRadioButton1);
    pressOnFocus(Qt::Key_Space);
    pressOnFocus(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), form.LMDRadioButton4);
    pressOnFocus(Qt::Key_Space);
    pressOnFocus(Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), form.LMDRadioButton1);
    EXPECT_EQ(sentUntilMarker(), "");

    pressOnFocus(Qt::Key_Left);
    EXPECT_TRUE(form.LMDRadioButton2->isChecked());
    EXPECT_EQ(sentUntilMarker(), "1l");

    // In a radio group too: Tab from before it lands on its checked item.
    reply("RGBI1");
    sentUntilMarker();
    focus(form.LMDRadioButton2);
    pressOnFocus(Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), form.RadioGroup_RGBI->button(1));
    pressOnFocus(Qt::Key_Space);
    EXPECT_EQ(sentUntilMarker(), "");
}

TEST_F(KeyboardOnLine, TabFollowsTheOrderOnScreen) {
    struct Page {
        QWidget* page;
        QWidget* subPage;
        QList<QWidget*> expected;
    };
    reply("ASP0"); // the picture's position and size, not the zoom window's
    const Page pages[] = {
        {form.TabSheet_Image,
         form.TabSheet_position,
         {form.ScrollBar3, form.ScrollBar1, form.ScrollBar4, form.ScrollBar2}},
        {form.TabSheet_Image,
         form.TabSheet_color,
         {form.ScrollBarBlackLevel, form.ScrollBar10, form.ScrollBar11, form.ScrollBar12}},
        {form.TabSheet_GenLock, nullptr, {form.ScrollBar_genlock, form.ScrollBar_subcarries_phase}},
    };
    for (const Page& p : pages) {
        form.PageControl1->setCurrentWidget(p.page);
        if (p.subPage)
            form.PageControl_image->setCurrentWidget(p.subPage);
        QWidget* start = p.subPage ? form.PageControl_image->tabBar() : form.PageControl1->tabBar();
        QList<QWidget*> bars;
        for (QWidget* w : tabChain(start))
            if (qobject_cast<TScrollBar*>(w))
                bars << w;
        EXPECT_EQ(bars, p.expected) << p.page->objectName().toStdString();
    }
    // The image page: the scan choice, the preset button, then the sub-pages.
    form.PageControl1->setCurrentWidget(form.TabSheet_Image);
    reply("ASP1");
    const QList<QWidget*> chain = tabChain(form.PageControl1->tabBar());
    ASSERT_GE(chain.size(), 3);
    EXPECT_EQ(chain.mid(0, 3), (QList<QWidget*>{form.LMDRadioButton13, form.BitBtn_preset,
                                                form.PageControl_image->tabBar()}));
}

// Tab goes once round every control of the window, toolbar and pages alike,
// and Shift+Tab the same way back, on every page and sub-page of both models.
TEST_F(KeyboardOnLine, TabGoesRoundTheWholeWindowOnEveryPage) {
    const auto check = [&](const std::string& view) {
        sentUntilMarker(); // the replies' echoes
        QWidget* start = form.PageControl1->tabBar();
        const auto [forward, closed] = walkTab(start);
        EXPECT_TRUE(closed) << view << ": Tab did not come back after " << forward.size();
        const QSet<QWidget*> visited(forward.cbegin(), forward.cend());
        for (QWidget* missed : tabStops(form) - visited)
            ADD_FAILURE() << view << ": Tab never reaches " << missed->objectName().toStdString()
                          << " " << missed->metaObject()->className();
        EXPECT_TRUE(visited.contains(form.ToolButton6)) << view;
        const auto [backward, backClosed] = walkTab(start, Qt::ShiftModifier);
        EXPECT_TRUE(backClosed) << view;
        QList<QWidget*> reversed{start};
        for (auto w = forward.crbegin(); w != forward.crend() - 1; ++w)
            reversed << *w;
        EXPECT_EQ(backward, reversed) << view << ": Shift+Tab is not Tab backwards";
        EXPECT_EQ(sentUntilMarker(), "") << view;
    };
    for (const char* model : {"DEV64", "DEV65"}) {
        reply(model);
        for (int page = 0; page < form.PageControl1->count(); ++page) {
            if (!form.PageControl1->isTabVisible(page))
                continue;
            form.PageControl1->setCurrentIndex(page);
            const std::string view =
                std::string(model) + " " + form.PageControl1->tabText(page).toStdString();
            if (form.PageControl1->currentWidget() != form.TabSheet_Image) {
                check(view);
                continue;
            }
            for (int sub = 0; sub < form.PageControl_image->count(); ++sub) {
                if (!form.PageControl_image->isTabVisible(sub))
                    continue;
                form.PageControl_image->setCurrentIndex(sub);
                // The position page holds the picture's bars or the zoom window's.
                for (const char* mode : {"ASP0", "ASP1"}) {
                    reply(mode);
                    check(view + " " + form.PageControl_image->tabText(sub).toStdString() + " " +
                          mode);
                }
            }
        }
    }
}

// A control under a cover panel can be neither seen nor clicked: Tab passes it.
TEST_F(KeyboardOnLine, TabPassesOverWhatTheStandByPanelAndTheYuvCoverHide) {
    form.PageControl1->setCurrentWidget(form.TabSheet_Output);
    form.Panel_CacheOutYUV->show();
    reply("STBY1");
    ASSERT_TRUE(form.Panel_StandBy->isVisible());
    const QRect panel(form.Panel_StandBy->mapTo(&form, QPoint(0, 0)), form.Panel_StandBy->size());
    const QList<QWidget*> chain = tabChain(form.Button_StandByOff);
    EXPECT_FALSE(chain.isEmpty());
    for (QWidget* w : chain) {
        EXPECT_FALSE(panel.intersects(QRect(w->mapTo(&form, QPoint(0, 0)), w->size())))
            << w->objectName().toStdString() << " " << w->metaObject()->className();
        EXPECT_NE(w, form.RadioGroup_signal_sortie->button(0));
    }

    // Back out of stand-by, the controls are in the chain again.
    reply("STBY0");
    ASSERT_FALSE(form.Panel_StandBy->isVisible());
    EXPECT_TRUE(tabChain(form.PageControl1->tabBar()).contains(form.ComboBox_OFMT));
}

TEST_F(KeyboardOnLine, AFocusedScrollBarShowsAFrame) {
    form.PageControl1->setCurrentWidget(form.TabSheet_GenLock);
    TScrollBar* bar = form.ScrollBar_genlock;
    const QColor frame = bar->palette().color(QPalette::Highlight);
    form.ScrollBar_subcarries_phase->setFocus();
    const QImage plain = bar->grab().toImage();
    focus(bar);
    const QImage framed = bar->grab().toImage();
    const QPoint corners[] = {{0, 0},
                              {framed.width() - 1, 0},
                              {0, framed.height() - 1},
                              {framed.width() - 1, framed.height() - 1}};
    for (QPoint at : corners) {
        EXPECT_EQ(framed.pixelColor(at), frame) << at.x() << "," << at.y();
        EXPECT_NE(plain.pixelColor(at), frame) << at.x() << "," << at.y();
    }
}

TEST_F(KeyboardOnLine, FreezeAndStandByHaveShortcuts) {
    struct Case {
        QAction* item;
        QKeySequence keys;
        QByteArray sent;
    };
    const Case cases[] = {
        {form.On1, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S), "1ZZ"},
        {form.Off1, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_W), "0ZZ"},
        {form.Action_Freeze, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F), "1z"},
    };
    focus(form.PageControl1->tabBar());
    for (const Case& c : cases) {
        EXPECT_EQ(c.item->shortcut(), c.keys) << c.item->objectName().toStdString();
        pressOnFocus(c.keys[0].key(), c.keys[0].keyboardModifiers());
        EXPECT_EQ(sentUntilMarker(), c.sent) << c.item->objectName().toStdString();
    }
    // The captions stay as they are; the menu shows the keys beside them.
    EXPECT_EQ(form.On1->text(), "On");
    EXPECT_EQ(form.Off1->text(), "Off");
}

// Each item of a menu with an underlined letter has a letter of its own.
TEST_F(KeyboardOnLine, MenuItemsHaveUnderlinedLettersOfTheirOwn) {
    for (QAction* item : {form.findChild<QAction*>("SaveDeviceSettings"),
                          form.findChild<QAction*>("LoadDeviceSettings")}) {
        ASSERT_TRUE(item);
        EXPECT_FALSE(QKeySequence::mnemonic(item->text()).isEmpty()) << item->text().toStdString();
    }
    QList<QMenu*> menus = form.menuBar()->findChildren<QMenu*>();
    menus += form.findChildren<QMenu*>(Qt::FindDirectChildrenOnly);
    ASSERT_GE(menus.size(), 3);
    for (const QMenu* menu : std::as_const(menus))
        EXPECT_EQ(letterClashes(menu), QStringList()) << menu->title().toStdString();
}

// "Set value...": Enter on the focused bar, or its context menu item; the
// typed value goes out once, as one scroll event sends it.
TEST_F(KeyboardOnLine, SetValueSendsTheTypedValueOnce) {
    form.PageControl1->setCurrentWidget(form.TabSheet_GenLock);
    ModalAnswers<BarValueDialog> answers({
        [](BarValueDialog* d) {
            EXPECT_EQ(d->valueBox()->text(), QString::fromUtf8("179\u00B0"));
            d->valueBox()->setText(QString::fromUtf8("90\u00B0"));
            d->accept();
        },
        [](BarValueDialog* d) {
            for (const char* refused : {"abc", "5", "-1.7"}) {
                d->valueBox()->setText(refused);
                d->accept();
                EXPECT_TRUE(d->isVisible()) << refused;
                EXPECT_FALSE(d->findChild<QLabel*>("Problem")->isHidden()) << refused;
            }
            d->valueBox()->setText("-1.6");
            d->accept();
        },
        [](BarValueDialog* d) {
            d->valueBox()->setText("0.5");
            d->reject();
        },
    });
    reply("REFS127");
    focus(form.ScrollBar_subcarries_phase);
    pressOnFocus(Qt::Key_Return);
    EXPECT_EQ(sentUntilMarker(), "64GS");
    EXPECT_EQ(form.ScrollBar_subcarries_phase->Position(), 64);

    QList<QAction*> items = form.ScrollBar_genlock->actions();
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items[0]->text(), "Set value...");
    EXPECT_EQ(form.ScrollBar_genlock->contextMenuPolicy(), Qt::ActionsContextMenu);
    items[0]->trigger();
    EXPECT_EQ(sentUntilMarker(), "0GP");
    items[0]->trigger(); // cancelled
    EXPECT_EQ(sentUntilMarker(), "");
    EXPECT_EQ(answers.count(), 3);
    EXPECT_EQ(form.ScrollBar_genlock->Tag(), 0); // the bar follows the device again
}

TEST(BarValueDialog, FindsThePositionWhoseTextIsNearest) {
    const BarText offset = [](int v) { return QString::number(v - 128); };
    const BarText degrees = [](int v) {
        return QString::number(qRound(v / 0.7083333)) + QChar(0x00B0);
    };
    struct Case {
        const char* typed;
        const BarText* text;
        std::optional<int> position;
    };
    const Case cases[] = {
        {"0", &offset, 128},    {"-128", &offset, 0},     {"127", &offset, 255},
        {"+5", &offset, 133},   {"128", &offset, {}},     {"-129", &offset, {}},
        {"", &offset, {}},      {"none", &offset, {}},    {"90\u00B0", &degrees, 64},
        {"360", &degrees, 255}, {"359,9", &degrees, 255}, {"0.4", &degrees, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BarValueDialog::positionOf(QString::fromUtf8(c.typed), 0, 255, *c.text),
                  c.position)
            << c.typed;
}

TEST(AboutWindow, ClosesWithEscape) {
    TForm_About about;
    about.show();
    QApplication::setActiveWindow(&about);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&about));
    QTest::keyClick(&about, Qt::Key_Escape);
    EXPECT_TRUE(waitFor([&] { return about.isHidden(); }));
}

} // namespace
