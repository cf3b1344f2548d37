// SPDX-License-Identifier: GPL-3.0-or-later
#include "AccessibleControls.h"

#include "BarValueDialog.h"
#include "ScrollBar.h"
#include "SmallCombo.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <cmath>
#include <map>

namespace {

// What a bar's value label shows, kept beside the bar for its interface.
class BarDescription : public QObject {
public:
    BarDescription(TScrollBar* bar, QLabel* label, BarText text)
        : QObject(bar), label(label), text(std::move(text)) {}

    QPointer<QLabel> label;
    BarText text;
};

// The bar's value in the units of its label: AT-SPI (as Qt 6.4 carries it)
// hands a screen reader the numbers of the value interface and never its text.
class BarAccessible : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit BarAccessible(TScrollBar* bar) : QAccessibleWidget(bar, QAccessible::ScrollBar) {}

    TScrollBar* bar() const { return static_cast<TScrollBar*>(widget()); }
    const BarDescription* description() const {
        return bar()->findChild<BarDescription*>(QString(), Qt::FindDirectChildrenOnly);
    }

    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::ValueInterface)
            return static_cast<QAccessibleValueInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Value) {
            const BarDescription* d = description();
            return d && d->label ? d->label->text() : QString::number(bar()->Position());
        }
        return QAccessibleWidget::text(t);
    }

    // The number the label shows at `position`; the position itself without a label.
    double shownAt(int position) const {
        const BarDescription* d = description();
        const std::optional<double> shown =
            d ? BarValueDialog::numberIn(d->text(position)) : std::nullopt;
        return shown.value_or(position);
    }

    QVariant currentValue() const override { return shownAt(bar()->Position()); }
    // A value set by an assistive tool is a user's choice: one scroll event,
    // to the position whose text comes nearest.
    void setCurrentValue(const QVariant& value) override {
        bool ok = false;
        const double wanted = value.toDouble(&ok);
        if (!ok)
            return;
        const BarDescription* d = description();
        const std::optional<int> position =
            d ? BarValueDialog::positionOf(QString::number(wanted), bar()->Min(), bar()->Max(),
                                           d->text)
              : std::optional<int>(qRound(wanted));
        if (position)
            bar()->setPositionByUser(*position);
    }
    QVariant maximumValue() const override {
        return std::max(shownAt(bar()->Min()), shownAt(bar()->Max()));
    }
    QVariant minimumValue() const override {
        return std::min(shownAt(bar()->Min()), shownAt(bar()->Max()));
    }
    QVariant minimumStepSize() const override {
        const int min = bar()->Min();
        return min < bar()->Max() ? std::fabs(shownAt(min + 1) - shownAt(min)) : 0.0;
    }
};

class ChoiceAccessible;

// One choice of a drop-down.
class ChoiceItem : public QAccessibleInterface {
public:
    ChoiceItem(ChoiceAccessible* combo, int index) : m_combo(combo), m_index(index) {}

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
    ChoiceAccessible* m_combo;
    int m_index;
};

// A drop-down list read as a combo box: named by its caption (its own name,
// or its buddy label's text), the chosen item its value, the items its children.
class ChoiceAccessible : public QAccessibleWidget {
public:
    explicit ChoiceAccessible(QWidget* combo) : QAccessibleWidget(combo, QAccessible::ComboBox) {}
    ~ChoiceAccessible() override {
        for (const auto& [index, id] : m_items)
            QAccessible::deleteAccessibleInterface(id);
    }

    virtual QStringList items() const = 0;
    virtual int chosen() const = 0;
    virtual QString chosenText() const = 0;
    virtual void open() = 0;

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Value)
            return chosenText();
        const QString own = QAccessibleWidget::text(t);
        // Without a caption, the value is all there is to tell.
        return t == QAccessible::Name && own.isEmpty() ? chosenText() : own;
    }
    int childCount() const override { return int(items().size()); }
    QAccessibleInterface* child(int index) const override {
        if (index < 0 || index >= childCount())
            return nullptr;
        auto found = m_items.find(index);
        if (found == m_items.end())
            found = m_items
                        .emplace(index, QAccessible::registerAccessibleInterface(new ChoiceItem(
                                            const_cast<ChoiceAccessible*>(this), index)))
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
    void doAction(const QString&) override { open(); }

private:
    mutable std::map<int, QAccessible::Id> m_items;
};

bool ChoiceItem::isValid() const {
    return m_combo->isValid();
}
QWindow* ChoiceItem::window() const {
    return m_combo->window();
}
QAccessibleInterface* ChoiceItem::parent() const {
    return m_combo;
}
QString ChoiceItem::text(QAccessible::Text t) const {
    if (t != QAccessible::Name)
        return {};
    const QStringList items = m_combo->items();
    return m_index < items.size() ? items[m_index] : QString();
}
QRect ChoiceItem::rect() const {
    return m_combo->rect();
}
QAccessible::State ChoiceItem::state() const {
    QAccessible::State s;
    s.selectable = true;
    s.selected = m_combo->chosen() == m_index;
    s.invisible = true; // shown only in the dropped list
    return s;
}

// The compact selector.
class SmallComboAccessible : public ChoiceAccessible {
public:
    explicit SmallComboAccessible(TSmallCombo* combo) : ChoiceAccessible(combo) {}

    TSmallCombo* combo() const { return static_cast<TSmallCombo*>(widget()); }

    QStringList items() const override {
        if (QMenu* menu = combo()->PopUpMenu()) {
            QStringList texts;
            for (const QAction* item : menu->actions())
                texts << item->text();
            return texts;
        }
        return combo()->Items();
    }
    int chosen() const override { return combo()->ItemIndex(); }
    QString chosenText() const override { return combo()->Text(); }
    void open() override { combo()->setDroppedDown(true); }
};

// A Qt drop-down list: on Linux Qt names it after its chosen item, which a
// reader then says twice and never the caption.
class ComboBoxAccessible : public ChoiceAccessible {
public:
    explicit ComboBoxAccessible(QComboBox* combo) : ChoiceAccessible(combo) {}

    QComboBox* combo() const { return static_cast<QComboBox*>(widget()); }

    QStringList items() const override {
        QStringList texts;
        for (int i = 0; i < combo()->count(); ++i)
            texts << combo()->itemText(i);
        return texts;
    }
    int chosen() const override { return combo()->currentIndex(); }
    QString chosenText() const override { return combo()->currentText(); }
    void open() override { combo()->showPopup(); }
};

const char* const AlertProperty = "accessibleAlert";

// A notice that a screen reader speaks when it is shown: Qt 6.4's AT-SPI
// bridge carries neither the alert event nor announcements, but an alert
// that becomes shown is read out. It takes no room and paints nothing.
class Announcement : public QWidget {
public:
    explicit Announcement(QWidget* window) : QWidget(window) {
        setObjectName(QStringLiteral("Announcement"));
        setProperty(AlertProperty, true);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setGeometry(0, 0, 1, 1);
        hide();
    }
};

class AlertAccessible : public QAccessibleWidget {
public:
    explicit AlertAccessible(QWidget* alert)
        : QAccessibleWidget(alert, QAccessible::AlertMessage) {}
};

QAccessibleInterface* factory(const QString& className, QObject* object) {
    if (className == QLatin1String("TScrollBar"))
        return new BarAccessible(static_cast<TScrollBar*>(object));
    if (className == QLatin1String("TSmallCombo"))
        return new SmallComboAccessible(static_cast<TSmallCombo*>(object));
    // An editable one is read by its text field, as Qt makes it.
    if (className == QLatin1String("QComboBox") && !static_cast<QComboBox*>(object)->isEditable())
        return new ComboBoxAccessible(static_cast<QComboBox*>(object));
    if (object->isWidgetType() && object->property(AlertProperty).toBool())
        return new AlertAccessible(static_cast<QWidget*>(object));
    return nullptr;
}

} // namespace

void AccessibleControls::install() {
    static bool installed = false;
    if (!installed)
        QAccessible::installFactory(factory);
    installed = true;
}

void AccessibleControls::describeBar(TScrollBar* bar, const QString& name, QLabel* valueLabel,
                                     BarText text) {
    install();
    // "Anti-Flicker Level :" is read as "Anti-Flicker Level".
    QString plain = name.trimmed();
    while (plain.endsWith(QLatin1Char(':')))
        plain = plain.chopped(1).trimmed();
    bar->setAccessibleName(plain);
    delete bar->findChild<BarDescription*>(QString(), Qt::FindDirectChildrenOnly);
    new BarDescription(bar, valueLabel, std::move(text));
}

void AccessibleControls::markAlert(QWidget* notice) {
    install();
    notice->setProperty(AlertProperty, true);
}

void AccessibleControls::announceName(QWidget* control, const QString& name) {
    const QString before = control->accessibleName();
    if (before == name)
        return;
    control->setAccessibleName(name);
    if (before.isEmpty())
        return; // the first state is no change
    QWidget* window = control->window();
    auto* notice = window->findChild<Announcement*>(QStringLiteral("Announcement"),
                                                    Qt::FindDirectChildrenOnly);
    if (!notice)
        notice = new Announcement(window);
    notice->hide();
    notice->setAccessibleName(name);
    notice->show();
}
