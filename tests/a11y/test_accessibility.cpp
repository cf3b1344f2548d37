// SPDX-License-Identifier: GPL-3.0-or-later
// What a screen reader finds, through Qt's accessibility interfaces: the
// role, name and value of the controls on every page.
#include "Debug.h"
#include "LogView.h"
#include "Orbex_d.h"
#include "PortNotice.h"
#include "ScrollBar.h"
#include "SmallCombo.h"
#include "Unit_Orbex.h"
#include "Wait.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSet>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <QToolBar>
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

// The controls under `root` in the tree a screen reader walks (hidden ones
// too: a reader lists them) that have no name.
QStringList namelessControls(QAccessibleInterface* root) {
    static const QSet<QAccessible::Role> controls = {
        QAccessible::Button,      QAccessible::ButtonMenu,   QAccessible::CheckBox,
        QAccessible::RadioButton, QAccessible::ComboBox,     QAccessible::ScrollBar,
        QAccessible::Slider,      QAccessible::EditableText, QAccessible::List,
        QAccessible::Graphic,     QAccessible::PageTabList};
    QStringList nameless;
    for (int i = 0; i < root->childCount(); ++i) {
        QAccessibleInterface* child = root->child(i);
        // A scroll area's own bars are part of it, out of the keyboard's way.
        if (!child || (child->object() && child->object()->parent() &&
                       child->object()->parent()->objectName().startsWith("qt_scrollarea")))
            continue;
        if (controls.contains(child->role()) && child->text(QAccessible::Name).isEmpty())
            nameless << (child->object()
                             ? child->object()->objectName() + " " +
                                   child->object()->metaObject()->className()
                             : QStringLiteral("item of ") + root->text(QAccessible::Name));
        nameless << namelessControls(child);
    }
    return nameless;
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
        {"ComboBox_OFMT", QAccessible::ComboBox, "Output Standard", "NTSC      (59,94 Hz)"},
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

    // The caption is also the drop-down's label.
    const auto labels = face(form.ComboBox_OFMT)->relations(QAccessible::Label);
    ASSERT_EQ(labels.size(), 1);
    EXPECT_EQ(labels[0].first->text(QAccessible::Name), "Output Standard");

    // The numbers a reader hears are those the labels show.
    struct Shown {
        TScrollBar* bar;
        double value, minimum, maximum;
    };
    const Shown numbers[] = {
        {form.ScrollBar1, 0, -128, 127},
        {form.ScrollBar_subcarries_phase, 179, 0, 360},
        {form.ScrollBar14, 3, 0, 7},
    };
    for (const Shown& n : numbers) {
        QAccessibleValueInterface* value = face(n.bar)->valueInterface();
        ASSERT_TRUE(value) << n.bar->objectName().toStdString();
        EXPECT_DOUBLE_EQ(value->currentValue().toDouble(), n.value)
            << n.bar->objectName().toStdString();
        EXPECT_DOUBLE_EQ(value->minimumValue().toDouble(), n.minimum)
            << n.bar->objectName().toStdString();
        EXPECT_DOUBLE_EQ(value->maximumValue().toDouble(), n.maximum)
            << n.bar->objectName().toStdString();
    }
    EXPECT_DOUBLE_EQ(face(form.ScrollBar_genlock)->valueInterface()->currentValue().toDouble(), 0);

    // The information bar and its icon.
    auto* bar = new PortNotice(&form, false);
    bar->findChild<QLabel*>("PortNoticeText")->setText("No serial device was found.");
    bar->show();
    const Expected notice[] = {
        {"PortNotice", QAccessible::AlertMessage, "Serial port notice", nullptr},
        {"PortNoticeIcon", QAccessible::Graphic, "Information", nullptr},
    };
    checkControls(form, notice);
    EXPECT_EQ(namelessControls(face(&form)), QStringList());

    // Beyond the table: nothing the keyboard reaches goes unnamed.
    for (QWidget* w : form.findChildren<QWidget*>()) {
        if (w->focusPolicy() == Qt::NoFocus || w->focusProxy() || qobject_cast<QTabBar*>(w) ||
            w->isWindow())
            continue;
        EXPECT_FALSE(face(w)->text(QAccessible::Name).isEmpty())
            << w->objectName().toStdString() << " " << w->metaObject()->className();
    }
}

// The focus lands on the combo box itself, not on a text object inside it.
TEST_F(Accessibility, TheOutputRateTakesTheFocusAsAComboBox) {
    form.PageControl1->setCurrentWidget(form.TabSheet_Output);
    form.activateWindow();
    form.SmallCombo_GLKREQ->textBox()->setFocus(Qt::MouseFocusReason); // a click on its text
    ASSERT_TRUE(waitFor([&] { return QApplication::focusWidget() != nullptr; }));
    EXPECT_EQ(QApplication::focusWidget(), form.SmallCombo_GLKREQ);
    EXPECT_EQ(face(QApplication::focusWidget())->role(), QAccessible::ComboBox);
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
    EXPECT_EQ(value->maximumValue().toInt(), 127); // as the label shows it
    value->setCurrentValue(12);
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

// Counts the showings of the window's alert, with the name it had each time.
class AlertShowings : public QObject {
public:
    QStringList names;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && watched->objectName() == "Announcement")
            names << QAccessible::queryAccessibleInterface(watched)->text(QAccessible::Name);
        return QObject::eventFilter(watched, event);
    }
};

// A change of connection shows one alert named with the new state (Qt 6.4's
// AT-SPI bridge reads an alert out when it is shown); the blinking text and
// the alternating model titles change no name.
TEST_F(Accessibility, AChangeOfConnectionShowsOneAlert) {
    const QList<QToolButton*> buttons = form.ToolBar1->findChildren<QToolButton*>();
    const auto names = [&] {
        QStringList all;
        for (const QToolButton* b : buttons)
            all << b->accessibleName();
        return all;
    };
    form.Timer2Timer(); // the About item takes its first title
    const QStringList namesBefore = names();
    AlertShowings showings;
    qApp->installEventFilter(&showings);
    for (const char* line : {"", "DEV64", "", "", "DEV0", ""}) {
        if (*line)
            reply(line);
        form.Timer1Timer();
        form.Timer2Timer();
    }
    // The first state is told by the status panel alone.
    EXPECT_EQ(showings.names, (QStringList{"Device connected", "Device not connected"}));
    auto* alert = form.findChild<QWidget*>("Announcement");
    ASSERT_TRUE(alert);
    EXPECT_EQ(face(alert)->role(), QAccessible::AlertMessage);
    EXPECT_EQ(names(), namesBefore);
    EXPECT_TRUE(namesBefore.contains("About"));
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
        {"Memo_recu", QAccessible::EditableText, "Reception RS232", nullptr},
        {"BitBtn_Operation_logique", QAccessible::Button, "Changer valeurs", nullptr},
        {"BitBtn_clear", QAccessible::Button, "Clear", nullptr},
        {"SpeedButton_Disable_all", QAccessible::CheckBox, "Disable all", nullptr},
        {"BitBtn_ADBG_1", QAccessible::Button, "..@..> Click, sends nothing", nullptr},
        {"CheckListBox_bloque_reception_rs", QAccessible::List, "Reception filter", nullptr},
        {"Edit_valeur_dec", QAccessible::EditableText, "Decimal value", nullptr},
        {"Edit_valeur_hex", QAccessible::EditableText, "Hexadecimal value", nullptr},
        {"Edit1", QAccessible::EditableText, "Bit 15", nullptr},
        {"Edit16", QAccessible::EditableText, "Bit 0", nullptr},
        {"BitBtn_OK", QAccessible::Button, "Ok", nullptr},
        {"Button_envoie", QAccessible::Button, "Envoie", nullptr},
        {"BitBtn_Annuler", QAccessible::Button, "Annuler", nullptr},
    };
    checkControls(console, table);
    EXPECT_EQ(namelessControls(QAccessible::queryAccessibleInterface(&console)), QStringList());

    // A quick button is read with the command it sends, as it changes.
    QPushButton* quick = console.BitBtn_ADBG[1];
    quick->setText("Version");
    quick->setToolTip("4096@");
    EXPECT_EQ(QAccessible::queryAccessibleInterface(quick)->text(QAccessible::Name),
              "Version, sends 4096@");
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

// The line a reader says at the caret.
QString lineAtCaret(QAccessibleTextInterface* text) {
    int start = 0;
    int end = 0;
    return text->textAtOffset(text->cursorPosition(), QAccessible::LineBoundary, &start, &end)
        .remove(u'\n');
}

// The log reads as text: the current line follows the newest while the log
// does, Up and Down move it line by line, Shift selects. (The events that
// tell a reader of a new line need a live bridge: test_at_spi hears them.)
TEST(ConsoleAccessibility, TheLogReadsTheLineUnderTheCaret) {
    TOrbex driver;
    TForm_debug console(&driver);
    console.show();
    LogView* log = console.Memo_recu;
    QAccessibleTextInterface* text = QAccessible::queryAccessibleInterface(log)->textInterface();
    ASSERT_TRUE(text);
    for (const char* reply : {"DEV64", "HP128", "VP12"})
        log->appendLine(reply);
    ASSERT_TRUE(waitFor([&] { return log->caret().line == 2; }));
    const QString all = log->toPlainText();
    EXPECT_EQ(text->text(0, text->characterCount()), all);
    EXPECT_EQ(lineAtCaret(text), log->lineText(2));
    EXPECT_EQ(text->text(1, 3), all.mid(1, 2)); // characters at offsets

    QTest::keyClick(log, Qt::Key_Up);
    EXPECT_EQ(lineAtCaret(text), log->lineText(1));
    const int secondLine = int(log->lineText(0).size()) + 1;
    EXPECT_EQ(text->cursorPosition(), secondLine);
    EXPECT_EQ(text->selectionCount(), 0);

    QTest::keyClick(log, Qt::Key_Up, Qt::ShiftModifier);
    ASSERT_EQ(text->selectionCount(), 1);
    int start = -1;
    int end = -1;
    text->selection(0, &start, &end);
    EXPECT_EQ(text->text(start, end), log->lineText(0) + "\n");
    EXPECT_EQ(log->selectedText(), log->lineText(0) + "\n");

    // A selection holds the caret while lines come; without one it follows.
    log->appendLine("VP13");
    ASSERT_TRUE(waitFor([&] { return log->linesInView().second == 4; }));
    EXPECT_EQ(lineAtCaret(text), log->lineText(0));
    text->setCursorPosition(secondLine);
    EXPECT_EQ(text->selectionCount(), 0);
    EXPECT_EQ(lineAtCaret(text), log->lineText(1));
    log->appendLine("VP14");
    ASSERT_TRUE(waitFor([&] { return log->caret().line == 4; }));
    EXPECT_EQ(lineAtCaret(text), log->lineText(4));
}

} // namespace
