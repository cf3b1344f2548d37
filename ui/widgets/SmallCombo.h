// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QFont>
#include <QList>
#include <QMenu>
#include <QMetaObject>
#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <vector>

class QKeyEvent;
class QLineEdit;

// The small button at the right end of a TSmallCombo: a flat or raised box
// with a downward arrow. A click calls the drop callback.
class TSmallBitBtn : public QWidget {
    Q_OBJECT
public:
    explicit TSmallBitBtn(QWidget* parent = nullptr);

    bool pressed() const { return m_pressed; }
    void setPressed(bool pressed);
    int frameWidth() const { return m_frameWidth; }
    void setFrameWidth(int width);

    std::function<void(QObject* Sender)> dropCallback;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool m_pressed = false;
    int m_frameWidth = 2;
};

enum TBorderStyle { bsNone, bsSingle };

// A font together with its colour, as the text box shows it.
struct TFont {
    QFont Face;
    QColor Color;
};

using TSmallComboEvent = std::function<void(QObject* Sender)>;
using TSmallComboMouseMove =
    std::function<void(QObject* Sender, Qt::KeyboardModifiers Shift, int X, int Y)>;

// A compact drop-down selector: a read-only text box showing the chosen item
// and a small button that drops the choices below the control. The choices
// are the top-level items of an attached popup menu (so single items can be
// hidden or disabled), or, without one, the control's own item list.
class TSmallCombo : public QWidget {
    Q_OBJECT
public:
    explicit TSmallCombo(QWidget* parent = nullptr);
    ~TSmallCombo() override;

    TFont Font() const;
    void setFont(const TFont& font);
    QColor Color() const;
    void setColor(const QColor& color);
    QString Text() const;

    QMenu* PopUpMenu() const { return m_menu; }
    void setPopUpMenu(QMenu* menu);

    int ItemIndex() const { return m_itemIndex; }
    void setItemIndex(int index);

    TBorderStyle BorderStyle() const { return m_borderStyle; }
    void setBorderStyle(TBorderStyle style);

    bool DroppedDown() const { return m_droppedDown; }
    void setDroppedDown(bool dropped);

    // The choices used while no menu is attached, each visible and enabled
    // unless set otherwise.
    QStringList Items() const { return m_items; }
    void setItems(const QStringList& items);
    void setItemVisible(int index, bool visible);
    void setItemEnabled(int index, bool enabled);

    QLineEdit* textBox() const { return m_edit; }
    TSmallBitBtn* button() const { return m_button; }
    // The menu that is dropped, or was dropped last: the attached one or the own one.
    QMenu* shownMenu() const;

    TSmallComboEvent OnChange;
    TSmallComboEvent OnClick;
    TSmallComboEvent OnDropDown;
    TSmallComboMouseMove OnMouseMoveChange;
    TSmallComboEvent OnEnter;
    TSmallComboEvent OnExit;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void AdjustClientRect();
    // From the keyboard the current item is marked, so Enter keeps it.
    void DropDown(bool markCurrent = false);
    bool keyPress(QKeyEvent* event);
    void pick(QObject* sender);
    void itemsChanged();
    void applyTextColor();
    void disconnectMenu();
    static void raise(const TSmallComboEvent& event, QObject* sender);

    QLineEdit* m_edit;
    TSmallBitBtn* m_button;
    QPointer<QMenu> m_menu;
    int m_itemIndex = -1;
    QColor m_enabledFontColor;
    QStringList m_items;
    QMenu* m_ownMenu = nullptr;
    std::vector<bool> m_itemVisible;
    std::vector<bool> m_itemEnabled;
    bool m_droppedDown = false;
    TBorderStyle m_borderStyle = bsSingle;
    QList<QMetaObject::Connection> m_menuConnections;
};
