// SPDX-License-Identifier: GPL-3.0-or-later
// What a screen reader finds, through Qt's accessibility interfaces: the
// role, name and value of the controls on every page.
#include "Debug.h"
#include "Orbex_d.h"
#include "ScrollBar.h"
#include "SmallCombo.h"
#include "Unit_Orbex.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTabBar>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

class Accessibility : public ::testing::Test {
protected:
    void SetUp() override {
        form.Timer1->stop();
        form.Timer2->stop();
        form.show();
    }

    void reply(const QByteArray& line) { form.Orbex_D->ReceiveData(line + "\r\n"); }

    static QAccessibleInterface* face(QObject* control) {
        QAccessibleInterface* found = QAccessible::queryAccessibleInterface(control);
        EXPECT_TRUE(found) << control->objectName().toStdString();
        return found;
    }

    TForm1 form;
};

struct Expected {
    const char* control;
    QAccessible::Role role;
    const char* name;
    const char* value; // nullptr: not checked
};

// Each control of the table, found by its name under `root`, as a reader finds it.
template <std::size_t N> void checkControls(const QObject& root, const Expected (&table)[N]) {
    for (const Expected& e : table) {
        QObject* control = root.findChild<QObject*>(QLatin1String(e.control));
        ASSERT_TRUE(control) << e.control;
        QAccessibleInterface* i = QAccessible::queryAccessibleInterface(control);
        ASSERT_TRUE(i) << e.control;
        EXPECT_EQ(i->role(), e.role) << e.control;
        EXPECT_EQ(i->text(QAccessible::Name), QString::fromUtf8(e.name)) << e.control;
        if (e.value) {
            EXPECT_EQ(i->text(QAccessible::Value), QString::fromUtf8(e.value)) << e.control;
        }
    }
}

TEST_F(Accessibility, EveryControlIsNamedAfterItsCaptionAndBarsReadTheirLabels) {
    // Values the labels then show: 0 for positions, the phase texts.
    for (const char* line : {"HP128", "VP128", "REFH63", "REFS127", "RLV255", "FLK3"})
        reply(line);
    const Expected table[] = {
        {"ScrollBar1", QAccessible::ScrollBar, "H. Pos", "0"},
        {"ScrollBar3", QAccessible::ScrollBar, "V. Pos", "0"},
        {"ScrollBar2", QAccessible::ScrollBar, "H. Size", nullptr},
        {"ScrollBar4", QAccessible::ScrollBar, "V. Size", nullptr},
        {"ScrollBar5", QAccessible::ScrollBar, "Zoom H. position", nullptr},
        {"ScrollBar7", QAccessible::ScrollBar, "Zoom V. position", nullptr},
        {"ScrollBar6", QAccessible::ScrollBar, "Zoom H. size", nullptr},
        {"ScrollBar8", QAccessible::ScrollBar, "Zoom V. size", nullptr},
        {"ScrollBarBlackLevel", QAccessible::ScrollBar, "Black Level", nullptr},
        {"ScrollBar10", QAccessible::ScrollBar, "Red Level", "127"},
        {"ScrollBar11", QAccessible::ScrollBar, "Green Level", nullptr},
        {"ScrollBar12", QAccessible::ScrollBar, "Blue Level", nullptr},
        {"ScrollBar_genlock", QAccessible::ScrollBar, "H. Phase", "-0.0us"},
        {"ScrollBar_subcarries_phase", QAccessible::ScrollBar, "Subcarrier Phase", "179\u00B0"},
        {"ScrollBar14", QAccessible::ScrollBar, "Anti-Flicker Level", "3"},
        {"SmallCombo_GLKREQ", QAccessible::ComboBox, "Output Rate", "internal"},
        {"ToolButton6", QAccessible::ButtonMenu, "Serial port", nullptr},
        {"ToolButton4", QAccessible::ButtonMenu, "Front panel locking", nullptr},
        {"ToolButton_StandBy", QAccessible::ButtonMenu, "Stand By", nullptr},
        {"ToolButton_DefaultValue", QAccessible::Button, "Default value", nullptr},
        {"ToolButton_Freeze", QAccessible::CheckBox, "Freeze", nullptr}, // a toggle
        {"LMDRadioButton2", QAccessible::RadioButton, "75 Ohms", nullptr},
        {"BitBtn_preset", QAccessible::Button, "Preset", nullptr},
    };
    checkControls(form, table);

    // A Qt combo box is named by its item; its caption is its label.
    const auto labels = face(form.ComboBox_OFMT)->relations(QAccessible::Label);
    ASSERT_EQ(labels.size(), 1);
    EXPECT_EQ(labels[0].first->text(QAccessible::Name), "Output Standard");

    // Beyond the table: nothing the keyboard reaches goes unnamed.
    for (QWidget* w : form.findChildren<QWidget*>()) {
        if (w->focusPolicy() == Qt::NoFocus || w->focusProxy() || qobject_cast<QTabBar*>(w) ||
            w->isWindow())
            continue;
        EXPECT_FALSE(face(w)->text(QAccessible::Name).isEmpty())
            << w->objectName().toStdString() << " " << w->metaObject()->className();
    }
}

TEST_F(Accessibility, TheCompactSelectorIsAComboBoxWithItsItems) {
    reply("REFR1");
    QAccessibleInterface* combo = face(form.SmallCombo_GLKREQ);
    EXPECT_EQ(combo->text(QAccessible::Value), "genlock");
    ASSERT_EQ(combo->childCount(), 2);
    const char* names[] = {"internal", "genlock"};
    for (int i = 0; i < 2; ++i) {
        QAccessibleInterface* item = combo->child(i);
        ASSERT_TRUE(item);
        EXPECT_EQ(item->role(), QAccessible::ListItem);
        EXPECT_EQ(item->text(QAccessible::Name), names[i]);
        EXPECT_EQ(item->state().selected, i == 1);
        EXPECT_EQ(item->parent(), combo);
        EXPECT_EQ(combo->indexOfChild(item), i);
    }
    ASSERT_TRUE(combo->actionInterface());
    combo->actionInterface()->doAction(QAccessibleActionInterface::showMenuAction());
    EXPECT_TRUE(form.SmallCombo_GLKREQ->shownMenu()->isVisible());
    form.SmallCombo_GLKREQ->shownMenu()->close();
}

// A value an assistive tool sets is sent once, as one scroll event.
TEST_F(Accessibility, ABarsValueSetByAToolIsSentOnce) {
    QByteArrayList sent;
    form.Orbex_D->OnSentString = [&](QObject*, int) {
        if (form.Orbex_D->sentString() != "?")
            sent << form.Orbex_D->sentString();
    };
    QAccessibleValueInterface* value = face(form.ScrollBar1)->valueInterface();
    ASSERT_TRUE(value);
    EXPECT_EQ(value->maximumValue().toInt(), 255);
    value->setCurrentValue(140);
    EXPECT_EQ(sent, QByteArrayList{"140h"});
    EXPECT_EQ(form.ScrollBar1->Position(), 140);
}

// The blinking texts stay on screen; the name a reader hears holds still and
// changes once with the state (the change raises one name event; the
// offscreen platform has no accessibility bridge to observe it, the AT-SPI
// check sees the result).
TEST_F(Accessibility, TheConnectionStateKeepsOneNameWhileItsTextBlinks) {
    QLabel* panel = form.StatusPanels[1];
    QStringList names, texts;
    const auto ticks = [&] {
        for (int tick = 0; tick < 4; ++tick) {
            form.Timer1Timer();
            names << face(panel)->text(QAccessible::Name);
            texts << panel->text();
        }
    };
    ticks();
    reply("DEV64");
    ticks();
    EXPECT_EQ(names,
              (QStringList{"Device not connected", "Device not connected", "Device not connected",
                           "Device not connected", "Device connected", "Device connected",
                           "Device connected", "Device connected"}));
    EXPECT_TRUE(texts.contains("DEVICE NOT CONNECTED")); // the blink goes on
}

// The console: each control read as the words it shows on one line, the
// unlabelled ones by what they do.
TEST(ConsoleAccessibility, EveryControlIsNamedOnOneLine) {
    TOrbex driver;
    TForm_debug console(&driver);
    console.show();
    const Expected table[] = {
        {"ScrollBar_duration", QAccessible::ScrollBar, "delai transfert", nullptr},
        {"Memo_env", QAccessible::EditableText, "Sent RS232", nullptr},
        {"BitBtn_Operation_logique", QAccessible::Button, "Changer valeurs", nullptr},
        {"BitBtn_clear", QAccessible::Button, "Clear", nullptr},
        {"SpeedButton_Disable_all", QAccessible::CheckBox, "Disable all", nullptr},
        {"BitBtn_ADBG_1", QAccessible::Button, "..@..> Click", nullptr},
        {"BitBtn_OK", QAccessible::Button, "Ok", nullptr},
        {"Button_envoie", QAccessible::Button, "Envoie", nullptr},
        {"BitBtn_Annuler", QAccessible::Button, "Annuler", nullptr},
    };
    checkControls(console, table);
    QAccessibleInterface* field = QAccessible::queryAccessibleInterface(console._->lineEdit());
    EXPECT_EQ(field->role(), QAccessible::EditableText);
    EXPECT_EQ(field->text(QAccessible::Name), "Send RS232");
    for (QAbstractButton* button : console.findChildren<QAbstractButton*>()) {
        if (button->isHidden())
            continue; // the menu bar's extension button, while the bar has room
        const QString name = QAccessible::queryAccessibleInterface(button)->text(QAccessible::Name);
        EXPECT_FALSE(name.isEmpty())
            << button->objectName().toStdString() << " " << button->metaObject()->className();
        EXPECT_FALSE(name.contains(u'\n')) << button->objectName().toStdString();
    }
}

} // namespace
