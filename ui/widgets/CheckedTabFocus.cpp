// SPDX-License-Identifier: GPL-3.0-or-later
#include "CheckedTabFocus.h"

#include <QAbstractButton>
#include <QEvent>

void CheckedTabFocus::install(QAbstractButton* button) {
    button->installEventFilter(new CheckedTabFocus(button));
    connect(button, &QAbstractButton::toggled, button, [button] { apply(button->parentWidget()); });
    apply(button->parentWidget());
}

void CheckedTabFocus::apply(QWidget* parent) {
    if (!parent)
        return;
    QList<QAbstractButton*> buttons;
    for (QAbstractButton* b : parent->findChildren<QAbstractButton*>(Qt::FindDirectChildrenOnly))
        if (b->isCheckable() && b->autoExclusive())
            buttons.append(b);
    QAbstractButton* stop = buttons.isEmpty() ? nullptr : buttons.first();
    for (QAbstractButton* b : std::as_const(buttons))
        if (b->isChecked())
            stop = b;
    for (QAbstractButton* b : std::as_const(buttons)) {
        const Qt::FocusPolicy policy = b == stop
                                           ? Qt::FocusPolicy(b->focusPolicy() | Qt::TabFocus)
                                           : Qt::FocusPolicy(b->focusPolicy() & ~Qt::TabFocus);
        if (policy != b->focusPolicy())
            b->setFocusPolicy(policy);
    }
}

// Qt gives the Tab stop to the button that last had the focus when it gets
// it: once the focus leaves, the stop returns to the checked button.
bool CheckedTabFocus::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusOut)
        apply(static_cast<QWidget*>(watched)->parentWidget());
    return QObject::eventFilter(watched, event);
}
