/*
 * Shows a captioned group box of radio buttons, built from a list of item texts, and keeps the
 * checked button's position in m_itemIndex, with -1 for none. A button turning checked updates the
 * index and calls OnClick, whether a click or setItemIndex caused it. setItems replaces every
 * button. arrangeButtons lays the buttons out again after each new list, column count or resize.
 */
#include "RadioGroup.h"

#include <QRadioButton>

TRadioGroup::TRadioGroup(const QString& caption, QWidget* parent) : QGroupBox(caption, parent) {}

void TRadioGroup::setItems(const QStringList& items) {
    // The old buttons go, and the index is reset, so no index can name a deleted button.
    qDeleteAll(m_buttons);
    m_buttons.clear();
    m_items = items;
    m_itemIndex = -1;
    for (int i = 0; i < items.size(); ++i) {
        auto* button = new QRadioButton(items[i], this);
        connect(button, &QAbstractButton::toggled, this, [this, i](bool checked) {
            // Only the change to checked counts; the button losing its check also emits
            // toggled(false).
            if (checked)
                buttonChecked(i);
        });
        m_buttons.append(button);
        button->show();
    }
    arrangeButtons();
}

void TRadioGroup::setItemIndex(int index) {
    // Example with 3 buttons: 7 becomes 2, and anything below -1 becomes -1.
    index = qBound(-1, index, static_cast<int>(m_buttons.size()) - 1);
    if (index == m_itemIndex)
        return;
    if (index >= 0) {
        m_buttons[index]->setChecked(true); // raises OnClick through buttonChecked
        return;
    }
    // Radio buttons cannot be unchecked while exclusive; nothing is clicked.
    QRadioButton* checked = m_buttons[m_itemIndex];
    m_itemIndex = -1;
    checked->setAutoExclusive(false);
    checked->setChecked(false);
    checked->setAutoExclusive(true);
}

void TRadioGroup::buttonChecked(int index) {
    m_itemIndex = index;
    if (OnClick) {
        const TNotifyEvent handler = OnClick;
        handler(this);
    }
}

void TRadioGroup::setColumns(int columns) {
    m_columns = qMax(1, columns);
    arrangeButtons();
}

void TRadioGroup::resizeEvent(QResizeEvent* event) {
    QGroupBox::resizeEvent(event);
    arrangeButtons();
}

// Items fill the columns top to bottom, then left to right, in cells of equal
// size below the caption.
void TRadioGroup::arrangeButtons() {
    if (m_buttons.isEmpty())
        return;
    const int count = static_cast<int>(m_buttons.size());
    // The count per column is rounded up: 5 items in 2 columns gives 3, so items 0 to 2 fill the
    // left column and 3 and 4 the right.
    const int perColumn = (count + m_columns - 1) / m_columns;
    const int textHeight = fontMetrics().height();
    const int cellWidth = (width() - 10) / m_columns;
    const int free = height() - textHeight - 5;
    const int cellHeight = free / perColumn;
    // The height left over from the division is split, half of it going above the first row.
    const int top = textHeight + 1 + (free % perColumn) / 2;
    for (int i = 0; i < count; ++i)
        m_buttons[i]->setGeometry((i / perColumn) * cellWidth + 8,
                                  (i % perColumn) * cellHeight + top, cellWidth, cellHeight);
}
