// SPDX-License-Identifier: GPL-3.0-or-later
#include "UnitRR_UTILS.h"

#include <QApplication>
#include <QMessageBox>

// Uses TabFind and drops its flag: Value 7 in {3, 7, 7} gives 1, the first match; a value not in
// the table gives -1.
int TabIndexOf(int Value, std::span<const int> Table) {
    int index = -1;
    TabFind(Value, Table, index);
    return index;
}

int TabValueAt(int Index, std::span<const int> Table) {
    // An Index of 3 on a three-element table falls through to the warning and returns 0, the same
    // value as a stored 0.
    if (Index >= 0 && std::size_t(Index) < Table.size())
        return Table[std::size_t(Index)];
    QMessageBox::warning(QApplication::activeWindow(), QCoreApplication::applicationName(),
                         QStringLiteral("ItemIndex out about Tab: 0 will be send"),
                         QMessageBox::Ok);
    return 0;
}

bool TabFind(int Value, std::span<const int> Table, int& Index) {
    Index = -1;
    for (std::size_t i = 0; i < Table.size(); ++i)
        if (Table[i] == Value) {
            Index = int(i);
            return true;
        }
    return false;
}
