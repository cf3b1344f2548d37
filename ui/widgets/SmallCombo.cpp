// SPDX-License-Identifier: GPL-3.0-or-later
#include "SmallCombo.h"

#include <QAction>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>

namespace {

// Pixel-exact lines, both ends included.
void hline(QPainter& p, int x1, int x2, int y) {
    p.drawLine(x1, y, x2, y);
}
void vline(QPainter& p, int x, int y1, int y2) {
    p.drawLine(x, y1, x, y2);
}

// A raised frame of the given width inside r: light top and left, dark
// bottom and right.
void frame3D(QPainter& p, QRect r, const QColor& light, const QColor& dark, int width) {
    int left = r.left();
    int top = r.top();
    int right = r.right();
    int bottom = r.bottom();
    for (; width > 0; --width) {
        p.setPen(light);
        vline(p, left, top, bottom);
        hline(p, left, right - 1, top);
        p.setPen(dark);
        vline(p, right, top, bottom);
        hline(p, left, right, bottom);
        ++left;
        ++top;
        --right;
        --bottom;
    }
}

// The smaller of the button's heights in the fixed layouts, drawn for the 9 pt
// type (it is 4 pixels lower than the selector when framed).
constexpr int DrawnButtonHeight = 17;

} // namespace

TSmallBitBtn::TSmallBitBtn(QWidget* parent) : QWidget(parent) {}

void TSmallBitBtn::setPressed(bool pressed) {
    if (pressed == m_pressed)
        return;
    m_pressed = pressed;
    update();
}

void TSmallBitBtn::setFrameWidth(int width) {
    if (width == m_frameWidth)
        return;
    m_frameWidth = width;
    update();
}

void TSmallBitBtn::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QRect box = rect().adjusted(0, 0, -1, -1);
    const auto fillBox = [&] {
        p.setPen(palette().color(QPalette::ButtonText)); // black in a light palette
        p.setBrush(palette().color(QPalette::Button));
        p.drawRect(box);
    };
    fillBox();
    // The raised frame lies over the outline: its outer ring is the outline's pixels.
    if (!m_pressed)
        frame3D(p, rect(), palette().color(QPalette::Light), palette().color(QPalette::Dark),
                m_frameWidth);
    else
        fillBox(); // a pressed button is flat

    const int cx = width() / 2;
    const int cy = height() / 2;
    if (cx < 4 || cy < 3)
        return;
    // A downward triangle, 7 pixels wide and 4 rows high at the drawn
    // height; it grows with a layout scaled for a larger type.
    p.setPen(palette().color(QPalette::ButtonText));
    const int half = qMax(3, 3 * height() / DrawnButtonHeight);
    for (int row = 0; row <= half; ++row)
        hline(p, cx - half + row, cx + half - row, cy - 1 + row);
}

void TSmallBitBtn::mousePressEvent(QMouseEvent*) {
    setPressed(true);
}

void TSmallBitBtn::mouseReleaseEvent(QMouseEvent* event) {
    setPressed(false);
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) &&
        dropCallback)
        dropCallback(this);
}

TSmallCombo::TSmallCombo(QWidget* parent)
    : QWidget(parent), m_edit(new QLineEdit(this)), m_button(new TSmallBitBtn(this)) {
    m_edit->setReadOnly(true);
    m_edit->setMouseTracking(true);
    m_edit->installEventFilter(this);
    m_button->dropCallback = [this](QObject*) { DropDown(); };
    m_button->setMouseTracking(true);
    m_button->installEventFilter(this);
    m_button->raise();
    // The control itself holds the focus, so a screen reader finds the combo
    // box there, not its text box; the text box shows the focus as its own.
    setFocusPolicy(Qt::StrongFocus);
    m_edit->setFocusProxy(this);
    m_enabledFontColor = m_edit->palette().color(QPalette::Text);
    resize(145, 21);
}

TSmallCombo::~TSmallCombo() {
    disconnectMenu();
}

void TSmallCombo::raise(const TSmallComboEvent& event, QObject* sender) {
    if (event) {
        const TSmallComboEvent handler = event; // the handler may replace it
        handler(sender);
    }
}

TFont TSmallCombo::Font() const {
    return {m_edit->font(), m_edit->palette().color(QPalette::Text)};
}

void TSmallCombo::setFont(const TFont& font) {
    m_enabledFontColor = font.Color;
    m_edit->setFont(font.Face);
    QPalette palette = m_edit->palette();
    palette.setColor(QPalette::All, QPalette::Text, font.Color);
    palette.setColor(QPalette::Disabled, QPalette::Text, font.Color);
    m_edit->setPalette(palette);
}

QColor TSmallCombo::Color() const {
    return m_edit->palette().color(QPalette::Base);
}

void TSmallCombo::setColor(const QColor& color) {
    QPalette palette = m_edit->palette();
    palette.setColor(QPalette::All, QPalette::Base, color);
    palette.setColor(QPalette::Disabled, QPalette::Base, color);
    m_edit->setPalette(palette);
}

QString TSmallCombo::Text() const {
    return m_edit->text();
}

void TSmallCombo::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::EnabledChange)
        applyTextColor();
}

// A disabled control shows its text in the shadow colour.
void TSmallCombo::applyTextColor() {
    const QColor color = isEnabled() ? m_enabledFontColor : palette().color(QPalette::Dark);
    QPalette palette = m_edit->palette();
    palette.setColor(QPalette::All, QPalette::Text, color);
    palette.setColor(QPalette::Disabled, QPalette::Text, color);
    m_edit->setPalette(palette);
}

void TSmallCombo::disconnectMenu() {
    for (const QMetaObject::Connection& c : std::as_const(m_menuConnections))
        disconnect(c);
    m_menuConnections.clear();
}

void TSmallCombo::setPopUpMenu(QMenu* menu) {
    delete m_ownMenu;
    m_ownMenu = nullptr;
    disconnectMenu();
    m_menu = menu;
    // Qt menus neither animate by default nor add accelerators of their own:
    // captions stay exactly as written.
    setItemIndex(0);
}

void TSmallCombo::setItemIndex(int index) {
    const int before = m_itemIndex;
    QString text;
    if (m_menu) {
        const QList<QAction*> actions = m_menu->actions();
        if (index >= 0 && index < actions.size())
            text = actions[index]->text();
        else
            index = -1;
    } else if (index >= 0 && index < m_items.size()) {
        text = m_items[index];
    } else {
        index = -1;
    }
    m_itemIndex = index;
    m_edit->setText(text);
    if (m_itemIndex != before)
        raise(OnChange, this);
}

void TSmallCombo::setBorderStyle(TBorderStyle style) {
    m_borderStyle = style;
    m_edit->setFrame(style == bsSingle);
    m_button->setFrameWidth(style == bsSingle ? 2 : 1);
    AdjustClientRect();
}

void TSmallCombo::setDroppedDown(bool dropped) {
    m_droppedDown = dropped;
    if (dropped)
        DropDown();
}

void TSmallCombo::setItems(const QStringList& items) {
    m_items = items;
    itemsChanged();
}

// New entries are visible and enabled; entries kept keep their flags.
void TSmallCombo::itemsChanged() {
    const auto count = static_cast<std::size_t>(m_items.size());
    if (count != m_itemVisible.size())
        m_itemVisible.resize(count, true);
    if (count != m_itemEnabled.size())
        m_itemEnabled.resize(count, true);
}

void TSmallCombo::setItemVisible(int index, bool visible) {
    if (index >= 0 && static_cast<std::size_t>(index) < m_itemVisible.size())
        m_itemVisible[static_cast<std::size_t>(index)] = visible;
}

void TSmallCombo::setItemEnabled(int index, bool enabled) {
    if (index >= 0 && static_cast<std::size_t>(index) < m_itemEnabled.size())
        m_itemEnabled[static_cast<std::size_t>(index)] = enabled;
}

QMenu* TSmallCombo::shownMenu() const {
    return m_menu ? m_menu.data() : m_ownMenu;
}

void TSmallCombo::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    AdjustClientRect();
}

// The text box fills the control; the button is a square at its right end.
void TSmallCombo::AdjustClientRect() {
    const int w = width();
    const int h = height();
    m_edit->setGeometry(0, 0, w, h);
    if (m_borderStyle == bsNone) {
        m_button->setGeometry(w - h, 0, h, h);
    } else if (h >= 5 && w >= 3) {
        const int side = h - 4;
        m_button->setGeometry(w - side - 2, 2, side, side);
    }
}

void TSmallCombo::DropDown(bool markCurrent) {
    QMenu* menu = m_menu;
    disconnectMenu();
    if (!menu) {
        delete m_ownMenu;
        menu = m_ownMenu = new QMenu(this);
        for (int i = 0; i < m_items.size(); ++i) {
            QAction* item = menu->addAction(m_items[i]);
            item->setVisible(m_itemVisible[static_cast<std::size_t>(i)]);
            item->setEnabled(m_itemEnabled[static_cast<std::size_t>(i)]);
        }
    }
    m_menuConnections.append(
        connect(menu, &QMenu::aboutToShow, this, [this] { raise(OnDropDown, this); }));
    for (QAction* item : menu->actions())
        m_menuConnections.append(
            connect(item, &QAction::triggered, this, [this, item] { pick(item); }));
    menu->popup(mapToGlobal(QPoint(0, height())));
    const QList<QAction*> items = menu->actions();
    if (markCurrent && m_itemIndex >= 0 && m_itemIndex < items.size())
        menu->setActiveAction(items[m_itemIndex]);
}

// The keys that open a drop-down list. Inside the open list the menu takes
// the keys: arrows move, Enter chooses (as a click does), Escape closes.
bool TSmallCombo::keyPress(QKeyEvent* event) {
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    const int key = event->key();
    const bool opens =
        (modifiers == Qt::AltModifier && key == Qt::Key_Down) ||
        (modifiers == Qt::NoModifier && (key == Qt::Key_F4 || key == Qt::Key_Space ||
                                         key == Qt::Key_Return || key == Qt::Key_Enter));
    if (!opens)
        return false;
    DropDown(true);
    return true;
}

void TSmallCombo::pick(QObject* sender) {
    auto* item = qobject_cast<QAction*>(sender);
    if (!item)
        return;
    if (m_menu) {
        const qsizetype position = m_menu->actions().indexOf(item);
        if (position >= 0)
            setItemIndex(static_cast<int>(position));
    } else if (m_ownMenu) {
        const qsizetype position = m_ownMenu->actions().indexOf(item);
        disconnectMenu();
        m_ownMenu->deleteLater();
        m_ownMenu = nullptr;
        if (position >= 0)
            setItemIndex(static_cast<int>(position));
    }
    raise(OnClick, this);
}

void TSmallCombo::keyPressEvent(QKeyEvent* event) {
    if (!keyPress(event))
        QWidget::keyPressEvent(event);
}

void TSmallCombo::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    m_edit->update();
    raise(OnEnter, this);
}

void TSmallCombo::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    m_edit->update();
    raise(OnExit, this);
}

bool TSmallCombo::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::KeyPress:
        if (watched == m_edit && keyPress(static_cast<QKeyEvent*>(event)))
            return true;
        break;
    case QEvent::MouseMove:
        if (OnMouseMoveChange) {
            const auto* move = static_cast<QMouseEvent*>(event);
            const QPoint at = move->position().toPoint();
            const TSmallComboMouseMove handler = OnMouseMoveChange;
            handler(this, move->modifiers(), at.x(), at.y());
        }
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}
