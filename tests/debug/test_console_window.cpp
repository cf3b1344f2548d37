// SPDX-License-Identifier: GPL-3.0-or-later
#include "ConsoleFixture.h"
#include "TabWalk.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTest>

namespace {

// A freshly made console is not shown until a test shows it.
TEST_F(ConsoleTest, StartsHiddenWithItsCaption) {
    EXPECT_TRUE(console().isHidden());
    EXPECT_EQ(console().windowTitle(), QStringLiteral("DEBUG"));
}

// All 59 commands start ticked, and the combo box named _ holds the same 59 entries with the first
// one selected.
TEST_F(ConsoleTest, ListsTheFiftyNineCommandsTicked) {
    QListWidget* list = console().CheckListBox_bloque_reception_rs;
    ASSERT_EQ(list->count(), 59);
    EXPECT_EQ(list->item(0)->text(), QStringLiteral("#->#"));
    EXPECT_EQ(list->item(58)->text(), QStringLiteral("xu->VERU"));
    for (int i = 0; i < list->count(); ++i)
        EXPECT_EQ(list->item(i)->checkState(), Qt::Checked) << i;
    EXPECT_EQ(console()._->count(), 59);
    EXPECT_EQ(console()._->currentIndex(), 0);
    // The combo entry puts the code and the key apart with blanks.
    EXPECT_TRUE(console()._->currentText().startsWith(QStringLiteral("#          #")));
}

// One list row: its index, its command code and the key it stands for.
struct RowCase {
    int row;
    const char* code;
    const char* key;
};

class CommandRow : public ConsoleTest, public ::testing::WithParamInterface<RowCase> {};

// Each description line yields a code and a key; the pass table starts equal to the key table, and
// the list shows code->key.
TEST_P(CommandRow, SplitsTheDescriptionLineIntoCodeAndKey) {
    const auto row = static_cast<std::size_t>(GetParam().row);
    EXPECT_EQ(console().code_table[row], QString::fromLatin1(GetParam().code));
    EXPECT_EQ(console().key_table[row], QString::fromLatin1(GetParam().key));
    EXPECT_EQ(console().pass_table[row], console().key_table[row]);
    EXPECT_EQ(console().CheckListBox_bloque_reception_rs->item(GetParam().row)->text(),
              QString::fromLatin1(GetParam().code) + "->" + GetParam().key);
}

INSTANTIATE_TEST_SUITE_P(Rows, CommandRow,
                         ::testing::Values(RowCase{0, "#", "#"}, RowCase{3, "?", "DEV"},
                                           RowCase{24, "h", "HP"}, RowCase{44, "yc", "EPOS"},
                                           RowCase{48, "p", "IE2P"}, RowCase{49, "GR", "REFR"},
                                           RowCase{58, "xu", "VERU"}));

// The code and pass tables reach at least row 59 and the key table row 255, all empty past the 59
// listed rows.
TEST_F(ConsoleTest, RowsBeyondTheListStayEmpty) {
    EXPECT_TRUE(console().code_table[59].isEmpty());
    EXPECT_TRUE(console().key_table[255].isEmpty());
    EXPECT_TRUE(console().pass_table[59].isEmpty());
    EXPECT_EQ(console().pass_count, 6);
}

// Button n is named with its number, sits at index n - 1 and stands 24 pixels below the one above;
// being 25 high, each overlaps the next by one pixel. Button 3 is at y = 40 + 48 = 88.
TEST_F(ConsoleTest, TheQuickButtonsStandInOneColumn) {
    for (int n = 1; n <= 26; ++n) {
        auto* button = console().findChild<QPushButton*>(QStringLiteral("BitBtn_ADBG_%1").arg(n));
        ASSERT_NE(button, nullptr) << n;
        EXPECT_EQ(button, console().BitBtn_ADBG[static_cast<std::size_t>(n - 1)]);
        EXPECT_EQ(button->geometry(), QRect(82, 40 + 24 * (n - 1), 65, 25));
    }
}

// The client area below the menu bar.
int clientHeight(TForm_debug& console) {
    return console.centralWidget()->height();
}

// The memos start at y 40 and end above the clear button, which is 25 high, with 9 more pixels
// left below. A client area of 400 gives memos of 400 - 40 - 25 - 9 = 326, the clear button at y
// 366 and a list of 351, reaching the button's bottom.
TEST_F(ConsoleTest, TheHeightResizesTheMemosAndTheListAndMovesClear) {
    TForm_debug& c = console();
    c.show();
    const int width = c.width();
    for (const int height : {300, 700, 450}) {
        c.resize(width, height);
        // The window system applies a resize later, so the test waits until the new height is in
        // place.
        ASSERT_TRUE(waitFor([&] { return c.height() == height; }));
        QApplication::processEvents();
        const int memo = clientHeight(c) - 40 - 25 - 9;
        EXPECT_EQ(c.Memo_env->height(), memo) << height;
        EXPECT_EQ(c.Memo_recu->height(), memo) << height;
        EXPECT_EQ(c.CheckListBox_bloque_reception_rs->height(), memo + 25) << height;
        EXPECT_EQ(c.BitBtn_clear->y(), 40 + memo) << height;
        EXPECT_EQ(c.Memo_env->y(), 40);
        EXPECT_EQ(c.BitBtn_clear->height(), 25);
    }
}

TEST_F(ConsoleTest, TheWidthIsFixed) {
    TForm_debug& c = console();
    c.show();
    const int width = c.width();
    // The width is console_width less 8, and neither a wider nor a narrower resize changes it.
    EXPECT_EQ(width, c.console_width - 8);
    c.resize(width + 200, 400);
    QApplication::processEvents();
    EXPECT_EQ(c.width(), width);
    c.resize(width - 100, 400);
    QApplication::processEvents();
    EXPECT_EQ(c.width(), width);
}

TEST_F(ConsoleTest, TheFirstActivationFitsTheHeightToTheDesktop) {
    TForm_debug& c = console();
    c.show();
    c.activateWindow();
    // first_activation is cleared once the first activation has been handled.
    ASSERT_TRUE(waitFor([&] { return !c.first_activation; }));
    QApplication::processEvents();
    // The outer height stops 20 pixels above the screen's bottom, counted from 25 below the
    // frame's top; on a 1080-pixel screen with the frame at 0 that is 1080 - 25 - 20 = 1035.
    const int outer = c.screen()->geometry().height() - (c.frameGeometry().top() + 25) - 20;
    EXPECT_EQ(c.frameGeometry().height(), outer);

    // Later activations keep the height the user chose.
    c.resize(c.width(), 300);
    // A second activation, sent directly, must leave the chosen height alone.
    QEvent activate(QEvent::WindowActivate);
    QApplication::sendEvent(&c, &activate);
    QApplication::processEvents();
    EXPECT_EQ(c.height(), 300);
}

} // namespace

// Tab reaches every control of the console, with the value editor closed and
// open; the delay bar is one of them and its arrows set the delay. The typing
// memo has its own rules for Tab: the walks go both ways up to it.
TEST_F(ConsoleTest, TabReachesEveryControlAndTheArrowsSetTheDelay) {
    TForm_debug& c = console();
    c.show();
    // Key events reach the controls only in the active window.
    QApplication::setActiveWindow(&c);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&c));
    for (bool editorOpen : {false, true}) {
        // Panel1 holds the value editor; its controls may take focus only while it is shown.
        c.Panel1->setVisible(editorOpen);
        // Both walks start on the delay bar and stop at the typing memo; together they must reach
        // every tab stop.
        const auto [forward, forwardEnds] =
            walkTab(c.ScrollBar_duration, Qt::NoModifier, c.Memo_env);
        const auto [backward, backwardEnds] =
            walkTab(c.ScrollBar_duration, Qt::ShiftModifier, c.Memo_env);
        EXPECT_TRUE(forwardEnds && backwardEnds) << editorOpen;
        QSet<QWidget*> visited(forward.cbegin(), forward.cend());
        visited.unite(QSet<QWidget*>(backward.cbegin(), backward.cend()));
        for (QWidget* missed : tabStops(c) - visited)
            ADD_FAILURE() << editorOpen << ": Tab never reaches "
                          << missed->objectName().toStdString() << " "
                          << missed->metaObject()->className();
        // Edit_valeur_dec is reached only while the editor is open, and the last quick button is
        // reached in both passes.
        EXPECT_EQ(visited.contains(c.Edit_valeur_dec), editorOpen);
        EXPECT_TRUE(visited.contains(c.BitBtn_ADBG[25]));
    }
    c.ScrollBar_duration->setFocus();
    const int before = c.ScrollBar_duration->value();
    // Right moves the delay up one step; End moves it to the maximum.
    QTest::keyClick(c.ScrollBar_duration, Qt::Key_Right);
    EXPECT_EQ(c.ScrollBar_duration->value(), before + 1);
    QTest::keyClick(c.ScrollBar_duration, Qt::Key_End);
    EXPECT_EQ(c.ScrollBar_duration->value(), c.ScrollBar_duration->maximum());
}
