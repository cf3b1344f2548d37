// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ControlEvents.h"

#include <QGroupBox>
#include <QList>
#include <QStringList>
#include <utility>

class QRadioButton;

// A captioned group of radio buttons, one per item, laid out in columns.
// OnClick is raised by the user's click on an item (mouse, Space or an arrow
// key), also on the item already chosen, after ItemIndex has followed it.
// setItemIndex from code raises nothing; an index above the last item
// chooses the last, -1 none.
class TRadioGroup : public QGroupBox {
    Q_OBJECT
public:
    explicit TRadioGroup(const QString& caption, QWidget* parent = nullptr);

    QString Caption() const { return title(); }
    void setCaption(const QString& caption) { setTitle(caption); }

    QStringList Items() const { return m_items; }
    void setItems(const QStringList& items);

    int ItemIndex() const { return m_itemIndex; }
    void setItemIndex(int index);

    int Columns() const { return m_columns; }
    void setColumns(int columns);

    // The button of an item, for tests and for covering a single choice.
    QRadioButton* button(int index) const { return m_buttons.at(index); }

    TNotifyEvent OnClick;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void arrangeButtons();
    std::pair<int, int> itemRows() const; // top and height of the items' rows

    QStringList m_items;
    QList<QRadioButton*> m_buttons;
    int m_itemIndex = -1;
    int m_columns = 1;
};
