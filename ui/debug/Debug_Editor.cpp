// SPDX-License-Identifier: GPL-3.0-or-later
// The value editor panel: a value in decimal, hexadecimal and 16 bits.
#include "Debug.h"

#include "Errors.h"
#include "EventHook.h"
#include "LogView.h"
#include "ValueConversions.h"

#include <QComboBox>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>

using ValueConversions::hex4;
using ValueConversions::readInteger;

namespace {

// Only the ASCII digits 0 to 9 count, so digits of other scripts, which QChar::isDigit would
// accept, go to the name or are refused.
bool isDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

// Both cases are accepted here; the hexadecimal field's textEdited handler then turns lowercase
// into capitals.
bool isHexDigit(QChar c) {
    return isDigit(c) || (c >= u'A' && c <= u'F') || (c >= u'a' && c <= u'f');
}

// Carriage return and backspace are the only characters besides digits that both entry handlers
// let through.
bool isEnterOrBackspace(QChar c) {
    return c == u'\r' || c == u'\b';
}

// The key-press hook of an entry field: the handler says whether to drop the key.
EventHook::Handler keyHook(TForm_debug* form, bool (TForm_debug::*handler)(QChar)) {
    return [form, handler](QEvent* e) {
        const auto* key = static_cast<QKeyEvent*>(e);
        // Tab leaves the field, as in every other control: it types nothing.
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab)
            return false;
        // A key that yields a null character is never dropped, so the field still handles it
        // itself.
        const QChar c = typedChar(key);
        // Delete edits the field like the arrow keys move in it: it types no character.
        return !c.isNull() && c != u'\x7f' && (form->*handler)(c);
    };
}

} // namespace

// Connects the panel's buttons, the two entry fields' key filters, each bit field's click and the
// panel's drag; every call dereferences the widgets, so the widgets must exist before this runs.
void TForm_debug::ConnectValueEditor() {
    const auto guardedClick = [this](QPushButton* button, void (TForm_debug::*handler)()) {
        connect(button, &QPushButton::clicked, this, guardedSlot(this, handler));
    };
    guardedClick(BitBtn_Operation_logique, &TForm_debug::BitBtn_Operation_logiqueClick);
    guardedClick(BitBtn_OK, &TForm_debug::BitBtn_OKClick);
    guardedClick(BitBtn_Annuler, &TForm_debug::BitBtn_AnnulerClick);
    guardedClick(Button_envoie, &TForm_debug::Button_envoieClick);

    EventHook::install(Edit_valeur_dec, QEvent::KeyPress,
                       keyHook(this, &TForm_debug::Edit_valeur_decKeyPress));
    EventHook::install(Edit_valeur_hex, QEvent::KeyPress,
                       keyHook(this, &TForm_debug::Edit_valeur_hexKeyPress));
    // The hexadecimal field shows capitals, whatever was typed or pasted.
    connect(Edit_valeur_hex, &QLineEdit::textEdited, this, [this](const QString& text) {
        // setText moves the cursor to the end, so the position is saved and restored to keep
        // typing in place; setText raises no textEdited, so this handler does not call itself.
        const int cursor = Edit_valeur_hex->cursorPosition();
        Edit_valeur_hex->setText(text.toUpper());
        Edit_valeur_hex->setCursorPosition(cursor);
    });

    for (int field = 0; field < BitCount; ++field)
        EventHook::install(Edit[static_cast<std::size_t>(field)], QEvent::MouseButtonRelease,
                           [this, field](QEvent* e) {
                               // Only the left button toggles a bit; returning false lets the
                               // field handle the release as usual.
                               if (static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton)
                                   EditClick(field);
                               return false;
                           });

    // Moves without a button held end a drag, so the panel must see them.
    Panel1->setMouseTracking(true);
    EventHook::install(Panel1, QEvent::MouseMove, [this](QEvent* e) {
        const auto* move = static_cast<QMouseEvent*>(e);
        // The position is relative to the panel, which stays put during the drag until the release
        // moves it.
        Panel1MouseMove(move->buttons(), move->modifiers(), move->position().toPoint());
        return false;
    });
    EventHook::install(Panel1, QEvent::MouseButtonRelease, [this](QEvent*) {
        // Any release on the panel moves it to the last computed target.
        Panel1MouseUp();
        return false;
    });
}

void TForm_debug::BitBtn_Operation_logiqueClick() {
    const QString selection = Memo_recu->selectedText();
    // Toggles the panel: a hidden panel shows, a shown one hides, and the fields below are
    // refilled either way.
    Panel1->setVisible(Panel1->isHidden());
    if (selection.isEmpty()) {
        Label_variable->setText(tr("Conversion (aucune valeur d'entrer)"));
        for (auto* field : {Label_valeur_dec, Label_valeur_hex})
            field->setText(QStringLiteral("0"));
        for (auto* field : {Edit_valeur_dec, Edit_valeur_hex})
            field->setText(QStringLiteral("0"));
        Label_valeur_bin->setText(QStringLiteral("0000.0000.0000.0000b"));
        // Resets every bit field to 0 through the same path a real value takes.
        Edittext(QStringLiteral("0"));
        // Sending needs a variable name, which an empty selection does not give.
        Button_envoie->setEnabled(false);
        return;
    }
    // Split as the log splits a reply line: digits form the value, the rest the name.
    QString name;
    QString digits;
    for (const QChar c : selection)
        (isDigit(c) ? digits : name) += c;
    // Button_envoieClick and BitBtn_desactive_varClick read this label back up to its first blank
    // to find the name's row.
    Label_variable->setText(name + u' ');
    Label_valeur_dec->setText(digits + u' ');
    Edit_valeur_dec->setText(digits + u' ');
    int value = 0;
    try {
        value = readInteger(digits);
    } catch (const EConvertError&) {
        return; // no value, or none that fits: the other fields stay as they were
    }
    Label_valeur_hex->setText(hex4(value) + u' ');
    Edit_valeur_hex->setText(hex4(value) + u' ');
    Label_valeur_bin->setText(hextobin(hex4(value)) + u' ');
    // digits were read just above, so Edittext's own readInteger cannot fail here.
    Edittext(digits);
    // Sending is enabled only after a value was read.
    Button_envoie->setEnabled(true);
}

void TForm_debug::Edittext(const QString& decimal) {
    // Decimal text goes through readInteger, hex4 and hextobin to the dotted bit text, which
    // bitFields splits so that field i takes bits[i]; each caller in this file passes text already
    // read by readInteger or produced by bintodec.
    const auto bits = ValueConversions::bitFields(hextobin(hex4(readInteger(decimal))));
    for (std::size_t i = 0; i < Edit.size(); ++i)
        Edit[i]->setText(QString(bits[i]));
}

QString TForm_debug::bintodec(const QString& bits) {
    return ValueConversions::bintodec(bits);
}

// Returns true to drop the key: anything but a digit, Enter or Backspace is refused; Enter on an
// empty field changes nothing.
bool TForm_debug::Edit_valeur_decKeyPress(QChar key) {
    if (!isDigit(key) && !isEnterOrBackspace(key))
        return true;
    const QString text = Edit_valeur_dec->text();
    if (key == u'\r' && !text.isEmpty()) {
        // The label is updated before readInteger, so a text it cannot read leaves the label new
        // and the hex and bit fields as before.
        Label_valeur_dec->setText(text);
        const int value = readInteger(text); // an unreadable text is reported from here
        Label_valeur_hex->setText(hex4(value) + u' ');
        Edit_valeur_hex->setText(hex4(value) + u' ');
        Label_valeur_bin->setText(hextobin(hex4(value)) + u' ');
        Edittext(text);
    }
    return false;
}

// Enter takes the entry and Backspace always passes; a hex digit is dropped once the field holds
// four characters, so after "12AB" a fifth digit is refused.
bool TForm_debug::Edit_valeur_hexKeyPress(QChar key) {
    if (isEnterOrBackspace(key)) {
        if (key == u'\r')
            TakeHexEntry();
        return false;
    }
    return !isHexDigit(key) || Edit_valeur_hex->text().size() >= 4;
}

void TForm_debug::TakeHexEntry() {
    QString text = Edit_valeur_hex->text();
    // One to three digits are padded on the left, so "1F" becomes "001F"; an empty field or one
    // longer than four characters leaves every field unchanged.
    if (!text.isEmpty() && text.size() < 4) {
        text = text.rightJustified(4, u'0');
        Edit_valeur_hex->setText(text);
    }
    if (text.size() != 4)
        return;
    // All three views come from the four hex digits, with the decimal found through the bit text.
    const QString bits = hextobin(text);
    const QString decimal = bintodec(bits);
    Label_valeur_hex->setText(text);
    Label_valeur_dec->setText(decimal);
    Edit_valeur_dec->setText(decimal);
    Label_valeur_bin->setText(bits);
    Edittext(decimal);
}

void TForm_debug::EditClick(int field) {
    const auto index = static_cast<std::size_t>(field);
    // EditTag holds each field's 1-based place in the dotted bit text, where the dots take places
    // of their own.
    const int position = EditTag[index] - 1;
    // The first 20 characters are the bits, three dots and the trailing b, as in
    // "0000.0000.0000.0000b".
    QString bits = Label_valeur_bin->text().left(20);
    if (position >= bits.size())
        return; // the bit text was never filled
    // Any text other than "0" counts as a set bit and is cleared.
    const QChar bit = Edit[index]->text() == QStringLiteral("0") ? u'1' : u'0';
    Edit[index]->setText(QString(bit));
    bits[position] = bit;
    Label_valeur_bin->setText(bits);
    const QString decimal = bintodec(bits);
    Label_valeur_dec->setText(decimal);
    Edit_valeur_dec->setText(decimal);
    // Hex is recomputed from the new decimal rather than from the bits, through the same hex4 as
    // the other handlers.
    const QString hex = hex4(readInteger(decimal)) + u' ';
    Label_valeur_hex->setText(hex);
    Edit_valeur_hex->setText(hex);
}

void TForm_debug::BitBtn_OKClick() {
    Panel1->hide();
    // pending_line is the line TypeKey sends on Enter, so OK replaces anything typed with the
    // decimal value and shows it as the next line to send.
    pending_line = Label_valeur_dec->text();
    Label1->setText(pending_line);
    Memo_env->appendPlainText(pending_line);
}

void TForm_debug::BitBtn_AnnulerClick() {
    Panel1->hide();
}

void TForm_debug::Button_envoieClick() {
    // The first row whose key equals the name sends the decimal value followed by that row's code;
    // with no match nothing is sent.
    const QString name = textBeforeBlank(Label_variable->text());
    for (int i = 0; i < _->count(); ++i) {
        const auto row = static_cast<std::size_t>(i);
        if (key_table[row] == name) {
            Driver_envoie(Label_valeur_dec->text() + code_table[row]);
            return;
        }
    }
}

void TForm_debug::Panel1MouseMove(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers,
                                  QPoint pos) {
    // A drag is the left button alone; any other button, or a Shift, Ctrl or Alt modifier, ends
    // it.
    const bool leftOnly =
        buttons == Qt::LeftButton &&
        !(modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier));
    if (!leftOnly) {
        drag_active = false;
        return;
    }
    // The first qualifying move fixes the grab point inside the panel.
    if (!drag_active) {
        drag_active = true;
        drag_start = pos;
    }
    // The panel keeps its place until release, so the offset from the grab point moves it: at
    // (184,48), grabbed at (10,10) and now at (30,15), the target is (204,53).
    drag_target = Panel1->pos() + pos - drag_start;
}

void TForm_debug::Panel1MouseUp() {
    // drag_active is not reset here; the next move without the button held resets it.
    Panel1->move(drag_target);
}
