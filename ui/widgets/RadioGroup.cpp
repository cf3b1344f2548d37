// SPDX-License-Identifier: GPL-3.0-or-later
#include "RadioGroup.h"

#include "CheckedTabFocus.h"

#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionGroupBox>

TRadioGroup::TRadioGroup(const QString& caption, QWidget* parent) : QGroupBox(caption, parent) {}

void TRadioGroup::setItems(const QStringList& items) {
    qDeleteAll(m_buttons);
    m_buttons.clear();
    m_items = items;
    m_itemIndex = -1;
    for (int i = 0; i < items.size(); ++i) {
        auto* button = new QRadioButton(items[i], this);
        connect(button, &QAbstractButton::toggled, this, [this, i](bool checked) {
            if (checked)
                m_itemIndex = i;
        });
        connect(button, &QAbstractButton::clicked, this, [this] {
            if (OnClick) {
                const TNotifyEvent handler = OnClick;
                handler(this);
            }
        });
        m_buttons.append(button);
        CheckedTabFocus::install(button);
        button->show();
    }
    arrangeButtons();
}

void TRadioGroup::setItemIndex(int index) {
    index = qBound(-1, index, static_cast<int>(m_buttons.size()) - 1);
    if (index == m_itemIndex)
        return;
    if (index >= 0) {
        m_buttons[index]->setChecked(true);
        return;
    }
    // Radio buttons cannot be unchecked while exclusive; nothing is clicked.
    QRadioButton* checked = m_buttons[m_itemIndex];
    m_itemIndex = -1;
    checked->setAutoExclusive(false);
    checked->setChecked(false);
    checked->setAutoExclusive(true);
}

void TRadioGroup::setColumns(int columns) {
    m_columns = qMax(1, columns);
    arrangeButtons();
}

void TRadioGroup::resizeEvent(QResizeEvent* event) {
    QGroupBox::resizeEvent(event);
    arrangeButtons();
}

// The rows' span: below the caption and inside the frame the style draws,
// which may lie lower than the caption's baseline.
std::pair<int, int> TRadioGroup::itemRows() const {
    QStyleOptionGroupBox option;
    initStyleOption(&option);
    const QRect inside =
        style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxContents, this);
    const int top = qMax(fontMetrics().height() + 1, inside.top());
    return {top, qMin(height() - 4, inside.bottom() + 1) - top};
}

// Items fill the columns top to bottom, then left to right, in cells of equal
// size. A group too low for its items at their type's height grows.
void TRadioGroup::arrangeButtons() {
    if (m_buttons.isEmpty())
        return;
    const int count = static_cast<int>(m_buttons.size());
    const int perColumn = (count + m_columns - 1) / m_columns;
    int itemHeight = 0;
    for (const QRadioButton* button : std::as_const(m_buttons))
        itemHeight = qMax(itemHeight, button->sizeHint().height());
    auto [contentTop, free] = itemRows();
    if (free < perColumn * itemHeight) {
        resize(width(), height() + perColumn * itemHeight - free);
        std::tie(contentTop, free) = itemRows();
    }
    const int cellWidth = (width() - 10) / m_columns;
    const int cellHeight = free / perColumn;
    const int top = contentTop + (free % perColumn) / 2;
    for (int i = 0; i < count; ++i)
        m_buttons[i]->setGeometry((i / perColumn) * cellWidth + 8,
                                  (i % perColumn) * cellHeight + top, cellWidth, cellHeight);
}
