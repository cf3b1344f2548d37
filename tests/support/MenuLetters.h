// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAction>
#include <QKeySequence>
#include <QMap>
#include <QMenu>
#include <QStringList>

// The items of `menu` whose underlined letter another item of it also has.
inline QStringList letterClashes(const QMenu* menu) {
    QMap<QKeySequence, QStringList> byLetter;
    for (const QAction* item : menu->actions()) {
        const QKeySequence letter = QKeySequence::mnemonic(item->text());
        if (!item->isSeparator() && !letter.isEmpty())
            byLetter[letter] << item->text();
    }
    QStringList clashes;
    for (const QStringList& items : std::as_const(byLetter))
        if (items.size() > 1)
            clashes << items;
    return clashes;
}
