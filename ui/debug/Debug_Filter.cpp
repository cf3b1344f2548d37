// SPDX-License-Identifier: GPL-3.0-or-later
// The reception filter: which reply keys the log lets through.
#include "Debug.h"

#include "Errors.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QToolButton>

namespace {
// Key of the one row handled apart: ticking all passes over its box, and its tick also sets or
// clears blocked_key, which RecString checks before the filter.
const QString DeviceTypeKey = QStringLiteral("DEV");
}

void TForm_debug::ConnectReceptionFilter() {
    // itemChanged also fires for ticks set by code, so m_ticking tells user clicks from SetTick.
    connect(CheckListBox_bloque_reception_rs, &QListWidget::itemChanged, this,
            [this](QListWidgetItem* item) {
                if (!m_ticking)
                    ErrorReport::guarded([&] { CheckListBox_bloque_reception_rsClickCheck(item); });
            });
    connect(SpeedButton_Disable_all, &QToolButton::clicked, this,
            guardedSlot(this, &TForm_debug::SpeedButton_Disable_allClick));
    connect(BitBtn_desactive_var, &QPushButton::clicked, this,
            guardedSlot(this, &TForm_debug::BitBtn_desactive_varClick));
}

void TForm_debug::SetTick(int row, bool ticked) {
    // The rollback holds m_ticking true for the setCheckState below and then restores its earlier
    // value, so nested calls keep it set.
    const QScopedValueRollback<bool> byProgram(m_ticking, true);
    CheckListBox_bloque_reception_rs->item(row)->setCheckState(ticked ? Qt::Checked
                                                                      : Qt::Unchecked);
}

void TForm_debug::var_retirer_reception() {
    // filter_keys is rebuilt from pass_table: the non-empty keys in row order, at most FilterSize
    // of them, while pass_count counts them all.
    pass_count = 0;
    filter_keys.fill(QString());
    for (int i = 0; i < CheckListBox_bloque_reception_rs->count(); ++i) {
        const QString& key = pass_table[static_cast<std::size_t>(i)];
        if (key.isEmpty())
            continue;
        if (pass_count < FilterSize)
            filter_keys[static_cast<std::size_t>(pass_count)] = key;
        ++pass_count;
    }
    // The button is enabled here but never disabled outside the overflow branch below.
    if (pass_count > 0)
        BitBtn_desactive_var->setEnabled(true);
    // The count shows also when no key is left, so the caption never keeps a
    // stale count.
    SpeedButton_Disable_all->setText(disableAllCaption(pass_count));
    // More passing keys than FilterSize drops the filter: every row is ticked again, and
    // pass_count stays above FilterSize, so PassesFilter lets every key through.
    if (pass_count > FilterSize) {
        checkedlisttouttrue();
        filter_keys.fill(QString());
        BitBtn_desactive_var->setEnabled(false);
        SpeedButton_Disable_all->setChecked(false);
        SpeedButton_Disable_all->setText(tr("Disable all"));
    }
}

QString TForm_debug::disableAllCaption(int count) {
    return tr("Disable all %1 / %2").arg(count).arg(FilterSize);
}

void TForm_debug::checkedlisttouttrue() {
    for (int i = 0; i < CheckListBox_bloque_reception_rs->count(); ++i) {
        const auto row = static_cast<std::size_t>(i);
        // The device row keeps its tick state, yet its key is still entered as passing.
        if (key_table[row] != DeviceTypeKey)
            SetTick(i, true);
        pass_table[row] = key_table[row];
    }
}

void TForm_debug::CheckListBox_bloque_reception_rsClickCheck(QListWidgetItem* item) {
    const int i = CheckListBox_bloque_reception_rs->row(item);
    // row returns -1 for an item not in the list.
    if (i < 0)
        return;
    const auto row = static_cast<std::size_t>(i);
    const bool isDevice = key_table[row] == DeviceTypeKey;
    // A ticked row passes its key; an unticked one has its key cleared.
    if (item->checkState() == Qt::Checked) {
        pass_table[row] = key_table[row];
        if (isDevice)
            blocked_key.clear();
    } else {
        pass_table[row].clear();
        if (isDevice)
            blocked_key = DeviceTypeKey;
    }
    var_retirer_reception();
}

void TForm_debug::SpeedButton_Disable_allClick() {
    // Checked, it unticks every row and empties pass_table, so the rebuild below finds no passing
    // key; unchecked, it ticks all again.
    if (SpeedButton_Disable_all->isChecked()) {
        for (int i = 0; i < CheckListBox_bloque_reception_rs->count(); ++i) {
            SetTick(i, false);
            pass_table[static_cast<std::size_t>(i)].clear();
        }
        BitBtn_desactive_var->setEnabled(true);
    } else {
        checkedlisttouttrue();
    }
    var_retirer_reception();
}

void TForm_debug::BitBtn_desactive_varClick() {
    // The name is the editor panel's variable, read up to its first blank; only its first matching
    // row is toggled.
    const QString name = textBeforeBlank(Label_variable->text());
    for (int i = 0; i < CheckListBox_bloque_reception_rs->count(); ++i) {
        const auto row = static_cast<std::size_t>(i);
        if (key_table[row] != name)
            continue;
        const bool isDevice = name == DeviceTypeKey;
        if (CheckListBox_bloque_reception_rs->item(i)->checkState() == Qt::Checked) {
            pass_table[row].clear();
            if (isDevice)
                blocked_key = DeviceTypeKey;
            SetTick(i, false);
        } else {
            pass_table[row] = name;
            if (isDevice)
                blocked_key.clear();
            SetTick(i, true);
        }
        break;
    }
    // The rebuild runs even when no row matched, which refreshes the caption.
    var_retirer_reception();
}
