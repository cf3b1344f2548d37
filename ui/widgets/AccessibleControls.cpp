// SPDX-License-Identifier: GPL-3.0-or-later
#include "AccessibleControls.h"

#include "ScrollBar.h"
#include "SmallCombo.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <map>

namespace {

const char* const ValueLabelProperty = "accessibleValueLabel";

class BarAccessible : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit BarAccessible(TScrollBar* bar) : QAccessibleWidget(bar, QAccessible::ScrollBar) {}

    TScrollBar* bar() const { return static_cast<TScrollBar*>(widget()); }

    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::ValueInterface)
            return static_cast<QAccessibleValueInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Value) {
            const auto* label =
                qobject_cast<QLabel*>(bar()->property(ValueLabelProperty).value<QObject*>());
            return label ? label->text() : QString::number(bar()->Position());
        }
        return QAccessibleWidget::text(t);
    }

    QVariant currentValue() const override { return bar()->Position(); }
    // A value set by an assistive tool is a user's choice: one scroll event.
    void setCurrentValue(const QVariant& value) override {
        bool ok = false;
        const int position = value.toInt(&ok);
        if (ok)
            bar()->setPositionByUser(position);
    }
    QVariant maximumValue() const override { return bar()->Max(); }
    QVariant minimumValue() const override { return bar()->Min(); }
    QVariant minimumStepSize() const override { return bar()->SmallChange(); }
};

class SmallComboAccessible;

// One choice of the compact selector.
class SmallComboItem : public QAccessibleInterface {
public:
    SmallComboItem(SmallComboAccessible* combo, int index) : m_combo(combo), m_index(index) {}

    bool isValid() const override;
    QObject* object() const override { return nullptr; }
    QWindow* window() const override;
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override;
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text t) const override;
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override;
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    QAccessible::State state() const override;

private:
    SmallComboAccessible* m_combo;
    int m_index;
};

class SmallComboAccessible : public QAccessibleWidget {
public:
    explicit SmallComboAccessible(TSmallCombo* combo)
        : QAccessibleWidget(combo, QAccessible::ComboBox) {}
    ~SmallComboAccessible() override {
        for (const auto& [index, id] : m_items)
            QAccessible::deleteAccessibleInterface(id);
    }

    TSmallCombo* combo() const { return static_cast<TSmallCombo*>(widget()); }

    QStringList items() const {
        if (QMenu* menu = combo()->PopUpMenu()) {
            QStringList texts;
            for (const QAction* item : menu->actions())
                texts << item->text();
            return texts;
        }
        return combo()->Items();
    }

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Value)
            return combo()->Text();
        return QAccessibleWidget::text(t);
    }
    int childCount() const override { return int(items().size()); }
    QAccessibleInterface* child(int index) const override {
        if (index < 0 || index >= childCount())
            return nullptr;
        auto found = m_items.find(index);
        if (found == m_items.end())
            found = m_items
                        .emplace(index, QAccessible::registerAccessibleInterface(new SmallComboItem(
                                            const_cast<SmallComboAccessible*>(this), index)))
                        .first;
        return QAccessible::accessibleInterface(found->second);
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        for (const auto& [index, id] : m_items)
            if (QAccessible::accessibleInterface(id) == child)
                return index;
        return -1;
    }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }

    QStringList actionNames() const override {
        return {QAccessibleActionInterface::showMenuAction(),
                QAccessibleActionInterface::pressAction()};
    }
    void doAction(const QString&) override { combo()->setDroppedDown(true); }

private:
    mutable std::map<int, QAccessible::Id> m_items;
};

bool SmallComboItem::isValid() const {
    return m_combo->isValid();
}
QWindow* SmallComboItem::window() const {
    return m_combo->window();
}
QAccessibleInterface* SmallComboItem::parent() const {
    return m_combo;
}
QString SmallComboItem::text(QAccessible::Text t) const {
    if (t != QAccessible::Name)
        return {};
    const QStringList items = m_combo->items();
    return m_index < items.size() ? items[m_index] : QString();
}
QRect SmallComboItem::rect() const {
    return m_combo->rect();
}
QAccessible::State SmallComboItem::state() const {
    QAccessible::State s;
    s.selectable = true;
    s.selected = m_combo->combo()->ItemIndex() == m_index;
    s.invisible = true; // shown only in the dropped list
    return s;
}

QAccessibleInterface* factory(const QString& className, QObject* object) {
    if (className == QLatin1String("TScrollBar"))
        return new BarAccessible(static_cast<TScrollBar*>(object));
    if (className == QLatin1String("TSmallCombo"))
        return new SmallComboAccessible(static_cast<TSmallCombo*>(object));
    return nullptr;
}

} // namespace

void AccessibleControls::install() {
    static bool installed = false;
    if (!installed)
        QAccessible::installFactory(factory);
    installed = true;
}

void AccessibleControls::describeBar(TScrollBar* bar, const QString& name, QLabel* valueLabel) {
    install();
    // "Anti-Flicker Level :" is read as "Anti-Flicker Level".
    QString plain = name.trimmed();
    while (plain.endsWith(QLatin1Char(':')))
        plain = plain.chopped(1).trimmed();
    bar->setAccessibleName(plain);
    bar->setProperty(ValueLabelProperty, QVariant::fromValue<QObject*>(valueLabel));
}

void AccessibleControls::announceName(QWidget* control, const QString& name) {
    if (control->accessibleName() == name)
        return;
    control->setAccessibleName(name);
    QAccessibleEvent event(control, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&event);
}
