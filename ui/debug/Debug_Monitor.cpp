// SPDX-License-Identifier: GPL-3.0-or-later
// The line monitor: the log of reply lines and the typing of raw commands.
#include "Debug.h"

#include "Errors.h"
#include "EventHook.h"
#include "LineView.h"
#include "LogView.h"
#include "Orbex_d.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

bool isDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

// Tab and Shift+Tab (with Ctrl: the next or previous page) move about.
bool movesFocus(const QKeyEvent* event) {
    return event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab;
}

} // namespace

void TForm_debug::ConnectLineMonitor() {
    const auto keyHook = [this](void (TForm_debug::*handler)(QChar)) {
        return [this, handler](QEvent* e) {
            const auto* key = static_cast<QKeyEvent*>(e);
            // Moving about types nothing. The controls would keep a plain
            // Tab (the list's field on forward Tab, the memo as a character):
            // the window moves the focus itself.
            if (movesFocus(key))
                return !(key->modifiers() & Qt::ControlModifier) &&
                       focusNextPrevChild(key->key() == Qt::Key_Tab &&
                                          !(key->modifiers() & Qt::ShiftModifier));
            const QChar c = typedChar(key);
            if (!c.isNull())
                (this->*handler)(c);
            return false; // the control still shows what was typed
        };
    };
    EventHook::install(Memo_env, QEvent::KeyPress, keyHook(&TForm_debug::Memo_envKeyPress));
    EventHook::install(_, QEvent::KeyPress, keyHook(&TForm_debug::_KeyPress));
    // A chosen line shows from its start, where its code and key stand.
    connect(_, &QComboBox::currentIndexChanged, this,
            [this] { _->lineEdit()->setCursorPosition(0); });
    connect(_, &QComboBox::activated, this, guardedSlot(this, &TForm_debug::_Click));
    // Every click selects the line, also on the row that is already current
    // (whose current-row change never fires); arrow keys select it as well.
    connect(CheckListBox_bloque_reception_rs, &QListWidget::clicked, this,
            [this] { CheckListBox_bloque_reception_rsClick(); });
    connect(CheckListBox_bloque_reception_rs, &QListWidget::currentRowChanged, this,
            [this] { CheckListBox_bloque_reception_rsClick(); });
    connect(CheckListBox_bloque_reception_rs, &QListWidget::itemDoubleClicked, this,
            guardedSlot(this, &TForm_debug::CheckListBox_bloque_reception_rsDblClick));
    connect(BitBtn_clear, &QPushButton::clicked, this, [this] { BitBtn_clearClick(); });
}

void TForm_debug::RecString() {
    // Runs inside the driver's reception: nothing may escape from here.
    ErrorReport::guarded([this] {
        const QString line = driver_receive_string();
        QString name;
        for (const QChar c : line)
            if (!isDigit(c))
                name += c;
        if (name == blocked_key || !PassesFilter(name))
            return;
        appendToLog(m_driver->receivedString());
    });
}

bool TForm_debug::PassesFilter(const QString& name) const {
    if (pass_count > FilterSize)
        return true;
    return std::find(filter_keys.begin(), filter_keys.end(), name) != filter_keys.end();
}

QString TForm_debug::hextobin(const QString& hex) {
    return LineView::dottedBits(hex);
}

void TForm_debug::Memo_envKeyPress(QChar key) {
    TypeKey(key);
}

void TForm_debug::_KeyPress(QChar key) {
    TypeKey(key);
}

void TForm_debug::TypeKey(QChar key) {
    if (key == u'\r') {
        if (!pending_line.isEmpty())
            Driver_envoie(pending_line);
        pending_line.clear();
    } else if (key == u'\b') {
        if (!pending_line.isEmpty()) {
            pending_line.chop(1);
            while (!pending_line.isEmpty() && pending_line.back() <= u' ')
                pending_line.chop(1);
        }
    } else {
        pending_line += key;
    }
    Label1->setText(pending_line);
}

void TForm_debug::_Click() {
    // The chosen line, not the field's text, which may hold typed characters.
    const QString code = textBeforeBlank(_->itemText(_->currentIndex()));
    if (code.isEmpty())
        return;
    pending_line += code;
    Memo_env->appendPlainText(pending_line);
    Label1->setText(pending_line);
}

void TForm_debug::CheckListBox_bloque_reception_rsClick() {
    const int row = CheckListBox_bloque_reception_rs->currentRow();
    if (row < 0 || row >= _->count())
        return;
    _->setCurrentIndex(row);
    // The field shows the line again, even when typing had changed it.
    _->setEditText(_->itemText(row));
    _->lineEdit()->setCursorPosition(0);
}

void TForm_debug::CheckListBox_bloque_reception_rsDblClick() {
    _Click();
}

void TForm_debug::BitBtn_clearClick() {
    pending_line.clear();
    Label1->clear();
    Memo_recu->clear();
    Memo_env->clear();
}
