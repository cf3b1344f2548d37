// SPDX-License-Identifier: GPL-3.0-or-later
// The value editor panel, driven through its real fields and buttons.
#include "ConsoleFixture.h"
#include "Errors.h"
#include "SendMouse.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QWindow>

namespace {

// What the panel shows, field by field.
struct Shown {
    // The seven texts the panel shows; bits holds the 16 bit fields joined in order.
    QString variable, labelDec, editDec, labelHex, editHex, labelBin, bits;
    // The defaulted equality compares all seven texts, so one EXPECT_EQ checks the whole panel.
    bool operator==(const Shown&) const = default;
};

// Google Test calls this to print a Shown when a comparison fails.
void PrintTo(const Shown& s, std::ostream* os) {
    *os << "{" << qPrintable(s.variable) << "|" << qPrintable(s.labelDec) << "|"
        << qPrintable(s.editDec) << "|" << qPrintable(s.labelHex) << "|" << qPrintable(s.editHex)
        << "|" << qPrintable(s.labelBin) << "|" << qPrintable(s.bits) << "}";
}

template <class Base> class EditorFixture : public Base {
protected:
    // Errors go to the errors list instead of a dialog, so the tests can check them; the console
    // is shown so clicks and keys reach real widgets.
    void SetUp() override {
        Base::SetUp();
        ErrorReport::setHandler([this](const QString& message) { errors << message; });
        this->console().show();
    }
    void TearDown() override {
        // Clears the handler before the base tears down, because the handler captures this
        // fixture.
        ErrorReport::setHandler({});
        Base::TearDown();
    }

    TForm_debug& c() { return this->console(); }

    // The same button both opens and closes the panel, so tests that click it twice close it.
    void openEditor() { QTest::mouseClick(c().BitBtn_Operation_logique, Qt::LeftButton); }

    // Selects the text in the log, as the technician does before opening.
    void selectInLog(const QString& text) {
        // find() selects the text in the log; if the text is not there the test stops.
        ASSERT_TRUE(c().Memo_recu->find(text)) << qPrintable(text);
    }

    void openFrom(const QByteArray& reply) {
        // The reply must be in the log first, so it can be selected.
        this->receive(reply);
        selectInLog(QString::fromLatin1(reply));
        openEditor();
    }

    // Empties a field with real key presses.
    static void clearField(QLineEdit* field) {
        // Deletes one character per Backspace from the end; the assertion stops a loop that would
        // never end if a key removed nothing.
        QTest::keyClick(field, Qt::Key_End);
        while (!field->text().isEmpty()) {
            const qsizetype before = field->text().size();
            QTest::keyClick(field, Qt::Key_Backspace);
            ASSERT_LT(field->text().size(), before);
        }
    }

    static void enter(QLineEdit* field, const QString& keys) {
        clearField(field);
        QTest::keyClicks(field, keys);
        // Return makes the field convert its text into the other views.
        QTest::keyClick(field, Qt::Key_Return);
    }

    QString bits() {
        QString text;
        // Joins the 16 bit fields in order, Edit[0] first, which holds the highest bit.
        for (const QLineEdit* field : c().Edit)
            text += field->text();
        return text;
    }

    Shown shown() {
        return {c().Label_variable->text(),
                c().Label_valeur_dec->text(),
                c().Edit_valeur_dec->text(),
                c().Label_valeur_hex->text(),
                c().Edit_valeur_hex->text(),
                c().Label_valeur_bin->text(),
                bits()};
    }

    // isHidden() asks about the panel itself, not whether the window around it is visible.
    bool panelOpen() { return !c().Panel1->isHidden(); }

    // Pointer moves and releases over the panel, in panel coordinates.
    void moveOverPanel(QPoint pos, Qt::MouseButtons held,
                       Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        // The event goes straight to Panel1 with the given held buttons and modifiers, as a move
        // of the pointer over its background does.
        sendMouse(c().Panel1, QEvent::MouseMove, pos, Qt::NoButton, held, modifiers);
    }
    void releaseOverPanel(QPoint pos) {
        sendMouse(c().Panel1, QEvent::MouseButtonRelease, pos, Qt::LeftButton, Qt::NoButton);
    }

    QStringList errors;
};

using ValueEditor = EditorFixture<ConsoleTest>;
using ValueEditorLinked = EditorFixture<LinkedConsoleTest>;

const QString Zeros16(16, u'0');

TEST_F(ValueEditor, OpensWithoutSelectionOnZero) {
    ASSERT_FALSE(panelOpen());
    // Opening with nothing selected shows the placeholder name, zero in every view and a disabled
    // Envoie.
    openEditor();
    EXPECT_TRUE(panelOpen());
    EXPECT_EQ(shown(), (Shown{"Conversion (aucune valeur d'entrer)", "0", "0", "0", "0",
                              "0000.0000.0000.0000b", Zeros16}));
    EXPECT_FALSE(c().Button_envoie->isEnabled());
}

TEST_F(ValueEditor, OpensOnTheSelectedReply) {
    openFrom("HP128");
    EXPECT_TRUE(panelOpen());
    // For "HP128" the name and each value text end with a blank, and the bit fields show 128.
    EXPECT_EQ(shown(), (Shown{"HP ", "128 ", "128 ", "0080 ", "0080 ", "0000.0000.1000.0000b ",
                              "0000000010000000"}));
    EXPECT_TRUE(c().Button_envoie->isEnabled());
}

TEST_F(ValueEditor, SecondClickClosesAndRefills) {
    openFrom("HP128");
    // With the selection gone, the second click closes the panel and puts the placeholder and
    // zeros back.
    c().Memo_recu->clearSelection();
    openEditor();
    EXPECT_FALSE(panelOpen());
    EXPECT_EQ(c().Label_variable->text(), QStringLiteral("Conversion (aucune valeur d'entrer)"));
    EXPECT_EQ(c().Edit_valeur_hex->text(), QStringLiteral("0"));
    EXPECT_FALSE(c().Button_envoie->isEnabled());
    // A third click opens it again.
    openEditor();
    EXPECT_TRUE(panelOpen());
}

TEST_F(ValueEditor, SelectionWithoutAReadableValueFillsOnlyNameAndDecimal) {
    openFrom("HP128");
    // This click closes the panel, which still shows the views from HP128.
    openEditor(); // closed, still showing HP128's views
    openFrom("K_4294967295");
    // 4294967295 does not fit in an int, so only the name and the decimal fields change; hex and
    // bits keep the HP128 views, and no error is reported.
    EXPECT_EQ(shown(), (Shown{"K_ ", "4294967295 ", "4294967295 ", "0080 ", "0080 ",
                              "0000.0000.1000.0000b ", "0000000010000000"}));
    EXPECT_TRUE(c().Button_envoie->isEnabled());
    EXPECT_TRUE(errors.isEmpty());

    openEditor();
    selectInLog(QStringLiteral("K_"));
    // A selection with only a name leaves the decimal label with just a blank, while hex still
    // shows the earlier value.
    openEditor();
    EXPECT_EQ(c().Label_variable->text(), QStringLiteral("K_ "));
    EXPECT_EQ(c().Label_valeur_dec->text(), QStringLiteral(" "));
    EXPECT_EQ(c().Edit_valeur_hex->text(), QStringLiteral("0080 "));
    EXPECT_TRUE(errors.isEmpty());
}

struct DecimalCase {
    const char* typed;
    const char* hex;
    const char* bin;
    const char* bits;
};

class DecimalEntry : public ValueEditor, public ::testing::WithParamInterface<DecimalCase> {};

TEST_P(DecimalEntry, EnterShowsHexAndBits) {
    openEditor();
    enter(c().Edit_valeur_dec, QString::fromLatin1(GetParam().typed));
    const QString typed = QString::fromLatin1(GetParam().typed);
    const QString hex = QString::fromLatin1(GetParam().hex) + u' ';
    // The typed text is shown as it is, while the hex and binary views gain a trailing blank.
    EXPECT_EQ(shown(), (Shown{"Conversion (aucune valeur d'entrer)", typed, typed, hex, hex,
                              QString::fromLatin1(GetParam().bin) + u' ',
                              QString::fromLatin1(GetParam().bits)}));
    EXPECT_TRUE(errors.isEmpty());
}

// 70000 gives five hex digits and five bit groups, but the 16 bit fields hold only the first four
// hex digits, 1117.
INSTANTIATE_TEST_SUITE_P(
    Values, DecimalEntry,
    ::testing::Values(DecimalCase{"0", "0000", "0000.0000.0000.0000b", "0000000000000000"},
                      DecimalCase{"300", "012C", "0000.0001.0010.1100b", "0000000100101100"},
                      DecimalCase{"65535", "FFFF", "1111.1111.1111.1111b", "1111111111111111"},
                      // above 16 bits: five groups, the fields show the first four hex digits
                      DecimalCase{"70000", "11170", "0001.0001.0001.0111.0000b",
                                  "0001000100010111"}));

TEST_F(ValueEditor, DecimalFieldDropsAllButDigits) {
    openEditor();
    clearField(c().Edit_valeur_dec);
    // Only digits stay in the field: "1a -2x." becomes "12".
    QTest::keyClicks(c().Edit_valeur_dec, QStringLiteral("1a -2x."));
    EXPECT_EQ(c().Edit_valeur_dec->text(), QStringLiteral("12"));
}

TEST_F(ValueEditor, UnreadableDecimalIsReportedAndTheEditorGoesOn) {
    openFrom("HP128");
    // The text "128 " still has the blank from opening, so Return reports an error and the views
    // keep their values.
    QTest::keyClick(c().Edit_valeur_dec, Qt::Key_Return); // "128 " with the opening blank
    ASSERT_EQ(errors, QStringList{QStringLiteral("'128 ' is not a valid integer value")});
    EXPECT_EQ(shown(), (Shown{"HP ", "128 ", "128 ", "0080 ", "0080 ", "0000.0000.1000.0000b ",
                              "0000000010000000"}));

    // A value one above the int range gives a second error; the decimal label shows the typed
    // text, but hex keeps 0080.
    enter(c().Edit_valeur_dec, QStringLiteral("2147483648"));
    EXPECT_EQ(errors.size(), 2);
    EXPECT_EQ(c().Label_valeur_dec->text(), QStringLiteral("2147483648"));
    EXPECT_EQ(c().Edit_valeur_hex->text(), QStringLiteral("0080 "));

    // A valid value converts again without a new error.
    enter(c().Edit_valeur_dec, QStringLiteral("255"));
    EXPECT_EQ(errors.size(), 2);
    EXPECT_EQ(c().Edit_valeur_hex->text(), QStringLiteral("00FF "));
}

struct HexCase {
    const char* typed;
    const char* field;
    const char* decimal;
    const char* bin;
    const char* bits;
};

class HexEntry : public ValueEditor, public ::testing::WithParamInterface<HexCase> {};

TEST_P(HexEntry, EnterPadsToFourDigitsAndShowsDecimalAndBits) {
    openEditor();
    enter(c().Edit_valeur_hex, QString::fromLatin1(GetParam().typed));
    const QString field = QString::fromLatin1(GetParam().field);
    const QString decimal = QString::fromLatin1(GetParam().decimal);
    // Hex entry is padded to four capital digits and, unlike decimal entry, no view gains a
    // trailing blank.
    EXPECT_EQ(shown(),
              (Shown{"Conversion (aucune valeur d'entrer)", decimal, decimal, field, field,
                     QString::fromLatin1(GetParam().bin), QString::fromLatin1(GetParam().bits)}));
}

// The field takes at most four digits, so "12345" is kept as "1234", which is 4660.
INSTANTIATE_TEST_SUITE_P(
    Values, HexEntry,
    ::testing::Values(HexCase{"ff", "00FF", "255", "0000.0000.1111.1111b", "0000000011111111"},
                      HexCase{"1", "0001", "1", "0000.0000.0000.0001b", "0000000000000001"},
                      HexCase{"abc", "0ABC", "2748", "0000.1010.1011.1100b", "0000101010111100"},
                      HexCase{"FFFF", "FFFF", "65535", "1111.1111.1111.1111b", "1111111111111111"},
                      // a fifth digit is dropped
                      HexCase{"12345", "1234", "4660", "0001.0010.0011.0100b",
                              "0001001000110100"}));

TEST_F(ValueEditor, HexFieldDropsOtherKeys) {
    openEditor();
    clearField(c().Edit_valeur_hex);
    // Keys that are not hex digits are dropped, so "g -x" leaves the field empty.
    QTest::keyClicks(c().Edit_valeur_hex, QStringLiteral("g -x"));
    EXPECT_EQ(c().Edit_valeur_hex->text(), QString());
    // A fifth digit is refused as it is typed.
    QTest::keyClicks(c().Edit_valeur_hex, QStringLiteral("00FF1"));
    EXPECT_EQ(c().Edit_valeur_hex->text(), QStringLiteral("00FF"));
}

TEST_F(ValueEditor, HexEnterOnTheOpeningTextChangesNothing) {
    openFrom("HP128");
    const Shown before = shown();
    // Return on the opening text "0080 " changes no view.
    QTest::keyClick(c().Edit_valeur_hex, Qt::Key_Return); // "0080 ": five characters
    EXPECT_EQ(shown(), before);
    clearField(c().Edit_valeur_hex);
    // Return on an empty field changes nothing but the field itself, which stays empty.
    QTest::keyClick(c().Edit_valeur_hex, Qt::Key_Return);
    EXPECT_EQ(shown(), (Shown{before.variable, before.labelDec, before.editDec, before.labelHex, "",
                              before.labelBin, before.bits}));
}

TEST_F(ValueEditor, ClickingABitFieldSwitchesTheBit) {
    openEditor();
    enter(c().Edit_valeur_dec, QStringLiteral("128"));
    // Edit[15] is the lowest bit: 128 becomes 129, and every view follows.
    QTest::mouseClick(c().Edit[15], Qt::LeftButton);
    EXPECT_EQ(shown(), (Shown{"Conversion (aucune valeur d'entrer)", "129", "129", "0081 ", "0081 ",
                              "0000.0000.1000.0001b", "0000000010000001"}));
    // Edit[0] is the highest of the 16 bits: 129 plus 32768 gives 32897, or 8081h.
    QTest::mouseClick(c().Edit[0], Qt::LeftButton);
    EXPECT_EQ(c().Label_valeur_dec->text(), QStringLiteral("32897"));
    EXPECT_EQ(c().Edit_valeur_hex->text(), QStringLiteral("8081 "));
    EXPECT_EQ(c().Label_valeur_bin->text(), QStringLiteral("1000.0000.1000.0001b"));
    // A second click on the same field clears the bit again: 32897 minus 1 gives 32896.
    QTest::mouseClick(c().Edit[15], Qt::LeftButton);
    EXPECT_EQ(c().Label_valeur_dec->text(), QStringLiteral("32896"));
    EXPECT_EQ(bits(), QStringLiteral("1000000010000000"));
}

TEST_F(ValueEditor, BitSwitchAboveSixteenBitsWorksOnTheFirstFourDigits) {
    openEditor();
    enter(c().Edit_valeur_dec, QStringLiteral("70000"));
    // 70000 is 11170h; the switch works on the first four digits, 1117h, so clearing bit 15 gives
    // 1116h, and the binary view ends with a dot instead of "b".
    QTest::mouseClick(c().Edit[15], Qt::LeftButton);
    // 1117h with its lowest bit cleared
    EXPECT_EQ(c().Label_valeur_dec->text(), QStringLiteral("4374"));
    EXPECT_EQ(c().Edit_valeur_hex->text(), QStringLiteral("1116 "));
    EXPECT_EQ(c().Label_valeur_bin->text(), QStringLiteral("0001.0001.0001.0110."));
}

TEST_F(ValueEditor, TypingIntoABitFieldChangesOnlyItsText) {
    openEditor();
    // The typed character only changes that field's text; no other view is worked out again.
    QTest::keyClicks(c().Edit[3], QStringLiteral("7"));
    EXPECT_EQ(c().Label_valeur_dec->text(), QStringLiteral("0"));
    EXPECT_EQ(c().Label_valeur_bin->text(), QStringLiteral("0000.0000.0000.0000b"));
}

TEST_F(ValueEditor, OkPutsTheDecimalIntoThePendingLine) {
    // The pending text "99" is there before the editor opens.
    QTest::keyClicks(c().Memo_env, QStringLiteral("99"));
    openEditor();
    enter(c().Edit_valeur_dec, QStringLiteral("300"));
    // OK closes the panel, makes the decimal the pending line and its label, and appends it to
    // Memo_env as a new line.
    QTest::mouseClick(c().BitBtn_OK, Qt::LeftButton);
    EXPECT_FALSE(panelOpen());
    EXPECT_EQ(c().pending_line, QStringLiteral("300"));
    EXPECT_EQ(c().Label1->text(), QStringLiteral("300"));
    EXPECT_TRUE(c().Memo_env->toPlainText().endsWith(QStringLiteral("\n300")));
}

TEST_F(ValueEditor, AnnulerOnlyCloses) {
    openFrom("HP128");
    const Shown before = shown();
    // Annuler closes the panel without touching the views or the pending line.
    QTest::mouseClick(c().BitBtn_Annuler, Qt::LeftButton);
    EXPECT_FALSE(panelOpen());
    EXPECT_EQ(shown(), before);
    EXPECT_TRUE(c().pending_line.isEmpty());
}

// The points lie on the panel's background, between its fields.
TEST_F(ValueEditor, DragMovesThePanelOnRelease) {
    openEditor();
    const QPoint start = c().Panel1->pos();
    // The panel opens at this fixed place, so the points below lie on its background.
    ASSERT_EQ(start, QPoint(184, 48));
    // The drag is measured from the first move with the left button held: from (95, 30) to (115,
    // 45) the panel moves by (20, 15), and only when the button is released.
    moveOverPanel({95, 30}, Qt::LeftButton);
    moveOverPanel({115, 45}, Qt::LeftButton);
    EXPECT_EQ(c().Panel1->pos(), start); // not before the release
    releaseOverPanel({115, 45});
    EXPECT_EQ(c().Panel1->pos(), start + QPoint(20, 15));

    // A click without moving leaves it there.
    sendMouse(c().Panel1, QEvent::MouseButtonPress, {100, 35}, Qt::LeftButton, Qt::LeftButton);
    releaseOverPanel({100, 35});
    EXPECT_EQ(c().Panel1->pos(), start + QPoint(20, 15));
}

TEST_F(ValueEditor, DragThroughTheWindow) {
    openEditor();
    const QPoint start = c().Panel1->pos();
    // Real window events pass through Qt's mouse grab: the pointer goes over the decimal field and
    // the panel still gets the drag.
    QWindow* window = c().windowHandle();
    ASSERT_NE(window, nullptr);
    const auto at = [this](QPoint panelPos) { return c().Panel1->mapTo(&c(), panelPos); };
    // The offset counts from the first move, not the press: (125, 50) minus (96, 31) gives (29,
    // 19).
    QTest::mousePress(window, Qt::LeftButton, {}, at({95, 30}));
    QTest::mouseMove(window, at({96, 31}));
    QTest::mouseMove(window, at({125, 50})); // over the decimal field: the panel keeps the drag
    QTest::mouseRelease(window, Qt::LeftButton, {}, at({125, 50}));
    EXPECT_EQ(c().Panel1->pos(), start + QPoint(29, 19));
}

TEST_F(ValueEditor, ADragStartsAfreshOnlyAfterAMoveWithoutTheLeftButtonAlone) {
    openEditor();
    const QPoint start = c().Panel1->pos();
    // The first drag moves the panel by (2, 0).
    moveOverPanel({95, 30}, Qt::LeftButton);
    moveOverPanel({97, 30}, Qt::LeftButton);
    releaseOverPanel({97, 30});
    // The release does not end the drag: its start point stays.
    moveOverPanel({99, 30}, Qt::LeftButton);
    releaseOverPanel({99, 30});
    EXPECT_EQ(c().Panel1->pos(), start + QPoint(6, 0));

    // A move with Shift held ends it; the next drag starts anew.
    moveOverPanel({110, 40}, Qt::LeftButton, Qt::ShiftModifier);
    moveOverPanel({100, 35}, Qt::LeftButton);
    moveOverPanel({101, 38}, Qt::LeftButton);
    releaseOverPanel({101, 38});
    EXPECT_EQ(c().Panel1->pos(), start + QPoint(7, 3));

    // So does a move with no button held.
    moveOverPanel({100, 30}, Qt::NoButton);
    moveOverPanel({90, 30}, Qt::LeftButton);
    moveOverPanel({95, 32}, Qt::LeftButton);
    releaseOverPanel({95, 32});
    EXPECT_EQ(c().Panel1->pos(), start + QPoint(12, 5));
}

TEST_F(ValueEditorLinked, EnvoieSendsTheDecimalCaptionWithTheCommandCode) {
    openFrom("HP128");
    // Envoie sends the decimal caption as shown, with its blank, followed by the command code for
    // HP: "128 h".
    QTest::mouseClick(c().Button_envoie, Qt::LeftButton);
    EXPECT_EQ(sent(), QByteArray("128 h"));
    // The panel stays open after sending.
    EXPECT_TRUE(panelOpen());

    // After a bit switch the caption has no blank, so "129h" is sent.
    QTest::mouseClick(c().Edit[15], Qt::LeftButton);
    QTest::mouseClick(c().Button_envoie, Qt::LeftButton);
    EXPECT_EQ(sent(), QByteArray("129h"));
}

TEST_F(ValueEditorLinked, EnvoieUsesTheConsolesOwnTable) {
    openFrom("EPOS3"); // the console builds its erase command with "yc"
    QTest::mouseClick(c().Button_envoie, Qt::LeftButton);
    EXPECT_EQ(sent(), QByteArray("3 yc"));
}

TEST_F(ValueEditorLinked, EnvoieSendsNothingForAnUnknownName) {
    // OVR has no row, so Envoie sends nothing even though the name was read from the reply.
    openFrom("OVR1"); // a key the console has no row for
    ASSERT_EQ(c().Label_variable->text(), QStringLiteral("OVR "));
    QTest::mouseClick(c().Button_envoie, Qt::LeftButton);
    EXPECT_EQ(sent(), QByteArray());
}

TEST_F(ValueEditorLinked, EnvoieIsDisabledWithoutASelection) {
    // With nothing selected Envoie is disabled, so the click sends nothing.
    openEditor();
    QTest::mouseClick(c().Button_envoie, Qt::LeftButton);
    EXPECT_EQ(sent(), QByteArray());
}

} // namespace
