// SPDX-License-Identifier: GPL-3.0-or-later
// The 26 quick command buttons: a left click sends the stored command, a
// right click edits caption and command.
#include "Debug.h"

#include "Errors.h"
#include "EventHook.h"

#include <QCoreApplication>
#include <QInputDialog>
#include <QMouseEvent>
#include <QPushButton>

namespace {

// The standard text input box: the edited text after OK, the initial text
// after Cancel.
QString inputBox(QWidget* parent, const QString& title, const QString& prompt,
                 const QString& initial) {
    bool ok = false;
    const QString text =
        QInputDialog::getText(parent, title, prompt, QLineEdit::Normal, initial, &ok);
    return ok ? text : initial;
}

// A screen reader tells the buttons apart by what they send, not only by
// their captions, which are often alike.
void nameAfterCommand(QPushButton* button) {
    const QString command = button->toolTip();
    button->setAccessibleName(
        command.isEmpty()
            ? QCoreApplication::translate("TForm_debug", "%1, sends nothing").arg(button->text())
            : QCoreApplication::translate("TForm_debug", "%1, sends %2")
                  .arg(button->text(), command));
}

} // namespace

void TForm_debug::ConnectQuickButtons() {
    for (int i = 0; i < QuickButtonCount; ++i) {
        QPushButton* button = BitBtn_ADBG[static_cast<std::size_t>(i)];
        // The command is set after the caption wherever both change.
        nameAfterCommand(button);
        EventHook::install(button, QEvent::ToolTipChange, [button](QEvent*) {
            nameAfterCommand(button);
            return false;
        });
        connect(button, &QPushButton::clicked, this,
                [this, i] { ErrorReport::guarded([this, i] { BitBtn_ADBG_Click(i); }); });
        EventHook::install(button, QEvent::MouseButtonRelease, [this, i](QEvent* e) {
            BitBtn_ADBG_MouseUp(i, static_cast<QMouseEvent*>(e)->button());
            return false;
        });
    }
}

void TForm_debug::BitBtn_ADBG_Click(int button) {
    // The command goes out as stored: no terminator, nothing logged. An
    // empty command sends nothing.
    Driver_envoie(BitBtn_ADBG[static_cast<std::size_t>(button)]->toolTip());
}

void TForm_debug::BitBtn_ADBG_MouseUp(int button, Qt::MouseButton released) {
    if (released != Qt::RightButton)
        return;
    QPushButton* target = BitBtn_ADBG[static_cast<std::size_t>(button)];
    const QString caption = target->text();
    const QString command = target->toolTip();
    target->setText(inputBox(this, tr("Entrer description d'addressage"), command, caption));
    target->setToolTip(
        inputBox(this, tr("Entrer l'addresse et/ou la donnée"), target->text(), command));
    if (target->text() != caption || target->toolTip() != command)
        m_buttonsEdited = true;
}
