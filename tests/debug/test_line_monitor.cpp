// SPDX-License-Identifier: GPL-3.0-or-later
#include "ConsoleFixture.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

namespace {

// ----- The log -----

struct LogCase {
    const char* reply;
    const char* logged;
};

class LogLine : public ConsoleTest, public ::testing::WithParamInterface<LogCase> {};

TEST_P(LogLine, ShowsTheLineWithItsValueInHexadecimalAndBits) {
    // The console is only created, never shown, so these cases also show that lines are formatted
    // whether or not the window is visible.
    console();
    receive(GetParam().reply);
    // A value is written in hexadecimal, padded to at least four digits, and then in bits. For
    // example, 128 is 0x80, which pads to 0080h, and each of its four digits becomes one dotted
    // four-bit group. The padding is a minimum only: 70000 is 0x11170 and keeps all five digits,
    // giving five groups.
    EXPECT_EQ(logLines(), QStringList{QString::fromLatin1(GetParam().logged)});
}

// 2147483647 is the largest value still formatted. 2147483648 and 4294967295 lie past the signed
// 32-bit range, so their lines are logged unchanged. The HP$80 case formats the digits 80 as
// decimal 80, which is 0050h.
INSTANTIATE_TEST_SUITE_P(
    Replies, LogLine,
    ::testing::Values(LogCase{"HP128", "HP128   0080h   0000.0000.1000.0000b"},
                      LogCase{"DEV64", "DEV64   0040h   0000.0000.0100.0000b"},
                      LogCase{"UNIT44928", "UNIT44928   AF80h   1010.1111.1000.0000b"},
                      LogCase{"LOCK0", "LOCK0   0000h   0000.0000.0000.0000b"},
                      LogCase{"K_70000", "K_70000   11170h   0001.0001.0001.0111.0000b"},
                      LogCase{"VP120", "VP120   0078h   0000.0000.0111.1000b"},
                      LogCase{"UNIT2147483647", "UNIT2147483647   7FFFFFFFh   "
                                                "0111.1111.1111.1111.1111.1111.1111.1111b"},
                      // A value the driver reads in another form is shown from its digits.
                      LogCase{"HP$80", "HP$80   0050h   0000.0000.0101.0000b"},
                      // No value, or one beyond the integer range: the line as it came.
                      LogCase{"HP", "HP"}, LogCase{"UNIT2147483648", "UNIT2147483648"},
                      LogCase{"UNIT4294967295", "UNIT4294967295"}));

struct HexCase {
    const char* hex;
    const char* bits;
};

class HexToBin : public ::testing::TestWithParam<HexCase> {};

TEST_P(HexToBin, GivesOneDottedGroupPerCharacter) {
    // hextobin maps each character to its own group and joins the groups with dots before the
    // final b. The trailing blank in the last case gives an empty group, which is why a dot
    // appears just before the b.
    EXPECT_EQ(TForm_debug::hextobin(QString::fromLatin1(GetParam().hex)),
              QString::fromLatin1(GetParam().bits));
}

INSTANTIATE_TEST_SUITE_P(Texts, HexToBin,
                         ::testing::Values(HexCase{"0080", "0000.0000.1000.0000b"},
                                           HexCase{"0", "0000b"}, HexCase{"F", "1111b"},
                                           HexCase{"AF80", "1010.1111.1000.0000b"},
                                           HexCase{"0080 ", "0000.0000.1000.0000.b"}));

TEST_F(ConsoleTest, AnOddReplyDoesNotStopTheDriver) {
    console();
    int changes = 0;
    driver.OnVPOSchange = [&](QObject*, int) { ++changes; };
    // All three replies arrive in one chunk, separated by CR LF. The two lines that cannot be
    // formatted must not stop the VP line that follows them from being parsed and reported.
    driver.ReceiveData("HP\r\nUNIT4294967295\r\nVP3\r\n");
    EXPECT_EQ(logLines(),
              (QStringList{"HP", "UNIT4294967295", "VP3   0003h   0000.0000.0000.0011b"}));
    // Only VP3 changes the vertical position, so the handler runs exactly once.
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(driver.vPos(), 3u);
    // UNIT4294967295 was logged without formatting, yet the driver still holds its value. The
    // signed-range limit applies to the log's hex and bit form, not to what the driver reads.
    EXPECT_EQ(driver.freqMeasure(), 4294967295u);
}

TEST_F(ConsoleTest, LogsWhileHiddenAndClaimsTheReplyEvent) {
    // Creating the console hooks it onto the driver's reply event at once, even though the window
    // stays hidden.
    EXPECT_TRUE(console().isHidden());
    EXPECT_TRUE(static_cast<bool>(driver.OnRecString));
    receive("HP1");
    receive("VP2");
    EXPECT_EQ(logLines().size(), 2);
}

TEST_F(ConsoleTest, ReleasesTheReplyEventWhenDestroyed) {
    console();
    destroyConsole();
    // Destroying the console must clear the hook. Otherwise the receive that follows would call
    // into a freed console.
    EXPECT_FALSE(static_cast<bool>(driver.OnRecString));
    receive("HP1"); // must not reach a destroyed console
}

// ----- Typing -----

// Key strokes as text: '\r' is Enter, '\b' Backspace.
void type(QWidget* target, const char* keys) {
    // Each character becomes one real key click on the target widget. That lets the field's own
    // key handling build the pending line, just as typing by hand would.
    for (const char* k = keys; *k; ++k) {
        if (*k == '\r')
            QTest::keyClick(target, Qt::Key_Return);
        else if (*k == '\b')
            QTest::keyClick(target, Qt::Key_Backspace);
        else
            QTest::keyClick(target, *k);
    }
}

struct TypingCase {
    const char* keys;
    const char* sent;
    const char* pending;
};

// Each typing case runs twice, once against the memo and once against the command list, because
// both fields must build the same pending line.
enum class Field { Memo, Combo };

class Typing : public LinkedConsoleTest,
               public ::testing::WithParamInterface<std::tuple<Field, TypingCase>> {
protected:
    QWidget* field() {
        // The static_cast gives both branches of the conditional the common type QWidget*.
        return std::get<0>(GetParam()) == Field::Memo ? static_cast<QWidget*>(console().Memo_env)
                                                      : console()._;
    }
};

TEST_P(Typing, CollectsThePendingLineAndSendsItOnEnter) {
    const TypingCase c = std::get<1>(GetParam());
    QWidget* target = field();
    sent(300); // the driver's first device-type query
    type(target, c.keys);
    EXPECT_EQ(sent(), QByteArray(c.sent));
    // The pending line and the label must agree, since the label is where the line being typed is
    // shown. Blanks never enter the pending line: "1 2" then Backspace leaves "1", because the
    // Backspace removes the 2. A Backspace on an empty line does nothing.
    EXPECT_EQ(console().pending_line, QString::fromLatin1(c.pending));
    EXPECT_EQ(console().Label1->text(), QString::fromLatin1(c.pending));
}

// A second Enter, or an Enter on its own, sends nothing because the pending line is empty.
// Characters typed after an Enter start a new pending line, as "1h\rv" leaves "v".
INSTANTIATE_TEST_SUITE_P(
    Keys, Typing,
    ::testing::Combine(
        ::testing::Values(Field::Memo, Field::Combo),
        ::testing::Values(TypingCase{"50h\r", "50h", ""}, TypingCase{"50h\r\r", "50h", ""},
                          TypingCase{"\r", "", ""}, TypingCase{"1 2\b", "", "1"},
                          TypingCase{"1 2\b3\r", "13", ""}, TypingCase{"\b", "", ""},
                          TypingCase{"12\b\b\b", "", ""}, TypingCase{"a  \b", "", "a"},
                          TypingCase{"7@\r8>\r", "7@8>", ""},
                          // a command code is not completed to its line
                          TypingCase{"h\r", "h", ""}, TypingCase{"1h\rv", "1h", "v"})));

// Tab and Shift+Tab leave either typing field and type nothing: the pending
// line goes out without a tab.
TEST_F(LinkedConsoleTest, TabAndShiftTabMoveOnAndTypeNothing) {
    console().show();
    console().activateWindow();
    // Focus tests need a really active window; without one, setFocus and Tab would not move
    // QApplication::focusWidget.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&console()));
    sent(300);
    for (QWidget* target :
         {static_cast<QWidget*>(console().Memo_env), static_cast<QWidget*>(console()._)}) {
        const auto inField = [&] {
            // The field may hand focus to a child, such as the editor inside the command list, so
            // focus anywhere inside the target counts as being in the field.
            QWidget* f = QApplication::focusWidget();
            return f && (f == target || target->isAncestorOf(f));
        };
        for (const Qt::KeyboardModifiers modifiers : {Qt::NoModifier, Qt::ShiftModifier}) {
            target->setFocus();
            ASSERT_TRUE(inField());
            type(target, "1");
            // The Tab is sent to whatever widget holds focus, because that widget, not the target,
            // receives the key.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, modifiers);
            EXPECT_FALSE(inField()) << target->objectName().toStdString() << int(modifiers);
        }
        // Each of the two passes typed one 1, and the Tab keys added nothing, so the line is 11.
        EXPECT_EQ(console().pending_line, QStringLiteral("11"));
        target->setFocus();
        type(target, "\r");
        // Enter sends and empties the pending line, so the second field in the loop starts again
        // from nothing and also sends 11.
        EXPECT_EQ(sent(), QByteArray("11"));
    }
}

TEST_F(LinkedConsoleTest, TheMemoShowsWhatWasTypedButCursorEditsLeaveThePendingLine) {
    sent(300);
    type(console().Memo_env, "12");
    QTest::keyClick(console().Memo_env, Qt::Key_Left);
    // Left and Delete change only what the memo shows. The pending line follows typed characters
    // and Backspace alone, so Enter still sends 12.
    QTest::keyClick(console().Memo_env, Qt::Key_Delete);
    EXPECT_EQ(console().Memo_env->toPlainText(), QStringLiteral("1"));
    type(console().Memo_env, "\r");
    EXPECT_EQ(sent(), QByteArray("12"));
}

TEST_F(LinkedConsoleTest, ATypedAccentGoesOutAsOneByte) {
    sent(300);
    // QTest types only ASCII: the keys of a French keyboard, as key events.
    for (const auto& [key, text] :
         {std::pair{Qt::Key_Eacute, u"\u00e9"}, {Qt::Key_unknown, u"\u20ac"}}) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString::fromUtf16(text));
        QApplication::sendEvent(console().Memo_env, &press);
    }
    type(console().Memo_env, "\r");
    // Each typed character becomes exactly one byte, not its multi-byte UTF-8 form.
    EXPECT_EQ(sent(), QByteArray("\xE9\x80"));
}

QListWidgetItem* itemNamed(QListWidget* list, const QString& text) {
    const QList<QListWidgetItem*> found = list->findItems(text, Qt::MatchExactly);
    // The match must be exact and case-sensitive. When no item matches, the helper returns null,
    // and clickItem turns that into a test failure.
    return found.isEmpty() ? nullptr : found.front();
}

QPoint textPoint(QListWidget* list, QListWidgetItem* item) {
    // The item is scrolled into view first, because visualItemRect of a row outside the viewport
    // does not give a point that can be clicked.
    list->scrollToItem(item);
    const QRect r = list->visualItemRect(item);
    return QPoint(r.right() - 5, r.center().y()); // on the text, clear of the tick box
}

void clickItem(QListWidget* list, const QString& text) {
    QListWidgetItem* item = itemNamed(list, text);
    // Because ASSERT_NE sits inside a void helper, a failure returns only from the helper; the
    // calling test goes on.
    ASSERT_NE(item, nullptr) << text.toStdString();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, textPoint(list, item));
}

// A click, then a double-click, on the item's text: what a technician's
// double-click delivers.
void doubleClickItem(QListWidget* list, const QString& text) {
    clickItem(list, text);
    // The item is looked up again after the first click, which may have changed the list.
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {},
                       textPoint(list, itemNamed(list, text)));
}

// Chooses a line from the open drop-down of the command list.
void chooseCommand(QComboBox* commands, int row) {
    // The click goes to the popup's own view, as a mouse choice would. Setting the index directly
    // would skip the code that runs when a command is chosen.
    commands->showPopup();
    QAbstractItemView* view = commands->view();
    const QModelIndex index = view->model()->index(row, 0);
    view->scrollTo(index);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(index).center());
}

// These are the rows of the HP and VP lines. The check list and the command list share their rows:
// a click on a check-list item selects the same row in the command list.
constexpr int RowHP = 24;
constexpr int RowVP = 25;

TEST_F(LinkedConsoleTest, ADoubleClickOnTheCheckListAppendsTheCommandCode) {
    console().show();
    sent(300);
    type(console().Memo_env, "128");
    QListWidget* list = console().CheckListBox_bloque_reception_rs;
    // The double-click appends the item's command code, the text before "->", to the typed 128.
    doubleClickItem(list, QStringLiteral("h->HP"));

    EXPECT_EQ(console().pending_line, QStringLiteral("128h"));
    EXPECT_EQ(console().Label1->text(), QStringLiteral("128h"));
    // The memo shows the pending line on a new line after what it already held.
    EXPECT_TRUE(console().Memo_env->toPlainText().endsWith(QStringLiteral("\n128h")));
    // a double-click on the text ticks nothing
    EXPECT_EQ(itemNamed(list, QStringLiteral("h->HP"))->checkState(), Qt::Checked);
    // Building the line must not send it; sending waits for Enter.
    EXPECT_EQ(sent(), QByteArray());
    type(console().Memo_env, "\r");
    EXPECT_EQ(sent(), QByteArray("128h"));
}

TEST_F(ConsoleTest, AClickOnTheCheckListSelectsTheSameLineOfTheCommandList) {
    console().show();
    QListWidget* list = console().CheckListBox_bloque_reception_rs;
    QListWidgetItem* vp = itemNamed(list, QStringLiteral("v->VP"));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, textPoint(list, vp));
    // The check list and the command list are kept on the same row, so selecting v->VP moves the
    // command list to that row.
    EXPECT_EQ(console()._->currentIndex(), list->row(vp));
    EXPECT_TRUE(console()._->currentText().startsWith(QStringLiteral("v          VP")));
    // A single click only selects. Unlike a double-click, it adds nothing to the pending line.
    EXPECT_TRUE(console().pending_line.isEmpty());
}

TEST_F(LinkedConsoleTest, AClickOnTheCurrentItemTakesBackACommandChosenInTheDropDown) {
    console().show();
    sent(300);
    QListWidget* list = console().CheckListBox_bloque_reception_rs;
    clickItem(list, QStringLiteral("h->HP"));
    // Choosing VP in the drop-down puts v in the pending line. The Clear below empties it, so only
    // the 5 typed afterwards remains.
    chooseCommand(console()._, RowVP);
    ASSERT_EQ(console().pending_line, QStringLiteral("v"));
    QTest::mouseClick(console().BitBtn_clear, Qt::LeftButton);
    type(console().Memo_env, "5");

    doubleClickItem(list, QStringLiteral("h->HP"));
    // The double-click on h->HP brings the command list back from VP to HP before the code is
    // appended.
    EXPECT_EQ(console()._->currentIndex(), RowHP);
    EXPECT_EQ(console().pending_line, QStringLiteral("5h"));
    type(console().Memo_env, "\r");
    EXPECT_EQ(sent(), QByteArray("5h"));
}

TEST_F(LinkedConsoleTest, AClickOnTheCurrentItemDropsWhatWasTypedIntoTheDropDownsField) {
    console().show();
    sent(300);
    QListWidget* list = console().CheckListBox_bloque_reception_rs;
    clickItem(list, QStringLiteral("h->HP"));
    QComboBox* commands = console()._;
    // With the cursor at position 0, the typed 12 goes in front of the selected line's text,
    // inside the drop-down's own editor.
    commands->lineEdit()->setCursorPosition(0);
    type(commands, "12");
    ASSERT_TRUE(commands->currentText().startsWith(QStringLiteral("12h")));

    doubleClickItem(list, QStringLiteral("h->HP"));
    // The double-click puts the selected line's text back, dropping the 12 from the editor. The 12
    // is not lost, though: it remains in the pending line, followed by h.
    EXPECT_TRUE(commands->currentText().startsWith(QStringLiteral("h          HP")));
    EXPECT_EQ(console().pending_line, QStringLiteral("12h"));
    type(commands, "\r");
    EXPECT_EQ(sent(), QByteArray("12h"));
}

TEST_F(LinkedConsoleTest, ACommandChosenFromTheListIsSentByEnter) {
    console().show();
    sent(300);
    QComboBox* commands = console()._;
    type(commands, "5");
    chooseCommand(commands, RowHP);

    EXPECT_EQ(console().pending_line, QStringLiteral("5h"));
    EXPECT_EQ(console().Label1->text(), QStringLiteral("5h"));
    // The memo was empty, so it shows only the pending line.
    EXPECT_EQ(console().Memo_env->toPlainText(), QStringLiteral("5h"));
    EXPECT_EQ(sent(), QByteArray());

    type(commands, "\r"); // Enter on the chosen line sends; it chooses nothing again
    EXPECT_EQ(sent(), QByteArray("5h"));
    // The Enter is handled once. It sends and empties the pending line, and it does not pick the
    // current row again, which would append a second h.
    EXPECT_EQ(console().pending_line, QString());
    EXPECT_EQ(console().Memo_env->toPlainText(), QStringLiteral("5h"));
}

TEST_F(LinkedConsoleTest, ClearEmptiesBothSidesAndThePendingLine) {
    sent(300);
    receive("HP1");
    type(console().Memo_env, "12");
    QTest::mouseClick(console().BitBtn_clear, Qt::LeftButton);
    EXPECT_TRUE(console().Memo_recu->toPlainText().isEmpty());
    EXPECT_TRUE(console().Memo_env->toPlainText().isEmpty());
    EXPECT_TRUE(console().Label1->text().isEmpty());
    type(console().Memo_env, "\r");
    // Clear also empties the pending line, so the Enter that follows has nothing to send.
    EXPECT_EQ(sent(), QByteArray());
}

TEST_F(ConsoleTest, TheLogKeepsEveryLine) {
    console();
    for (int i = 0; i < 20000; ++i)
        receive("HP" + QByteArray::number(i % 256));
    const QStringList lines = logLines();
    ASSERT_EQ(lines.size(), 20000);
    EXPECT_EQ(lines.front(), QStringLiteral("HP0   0000h   0000.0000.0000.0000b"));
    // The last index is 19999, and 19999 % 256 is 31. That gives HP31, which is 001Fh.
    EXPECT_EQ(lines.back(), QStringLiteral("HP31   001Fh   0000.0000.0001.1111b"));
}

} // namespace
