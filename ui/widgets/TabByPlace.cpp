// SPDX-License-Identifier: GPL-3.0-or-later
#include "TabByPlace.h"

#include <algorithm>

#include <QApplication>
#include <QTabBar>
#include <QTabWidget>
#include <QWidget>

namespace {

const char* const CoverProperty = "tabByPlaceCover";

// Whether a comes before b on the screen.
bool placedBefore(const QRect& a, const QRect& b) {
    if (a.right() < b.left())
        return true;
    if (b.right() < a.left())
        return false;
    return a.top() != b.top() ? a.top() < b.top() : a.left() < b.left();
}

// `holder`'s controls that can hold the focus, in the order of placedBefore.
// The relation need not be transitive: each step takes a control that no
// other control left comes before, or the first left when there is none.
void collectInPlaceOrder(QWidget* holder, QList<QWidget*>& out) {
    if (auto* tabs = qobject_cast<QTabWidget*>(holder)) {
        out.append(tabs->tabBar());
        for (int i = 0; i < tabs->count(); ++i)
            collectInPlaceOrder(tabs->widget(i), out);
        return;
    }
    QList<QWidget*> left;
    for (QWidget* w : holder->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (!w->isWindow())
            left.append(w);
    while (!left.isEmpty()) {
        qsizetype next = 0;
        for (qsizetype i = 0; i < left.size(); ++i) {
            const bool first = std::none_of(left.cbegin(), left.cend(), [&](const QWidget* w) {
                return w != left[i] && placedBefore(w->geometry(), left[i]->geometry());
            });
            if (first) {
                next = i;
                break;
            }
        }
        QWidget* w = left.takeAt(next);
        if (w->focusPolicy() != Qt::NoFocus && !w->focusProxy())
            out.append(w);
        else
            collectInPlaceOrder(w, out);
    }
}

// The controls of a window that Tab visits: those that can hold the focus,
// in place order, and the cover panels shown at the moment.
class Stops {
public:
    explicit Stops(QWidget* window) : m_window(window) {
        collectInPlaceOrder(window, m_candidates);
        for (QWidget* w : window->findChildren<QWidget*>())
            if (w->property(CoverProperty).toBool() && w->isVisible())
                m_covers.append(w);
    }

    const QList<QWidget*>& candidates() const { return m_candidates; }

    bool takesTab(const QWidget* control) const {
        return (control->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && control->isVisible() &&
               control->isEnabled() && !covered(control);
    }

private:
    bool covered(const QWidget* control) const {
        const QRect place = placeIn(control);
        return std::any_of(m_covers.cbegin(), m_covers.cend(), [&](const QWidget* cover) {
            return !cover->isAncestorOf(control) && place.intersects(placeIn(cover));
        });
    }
    QRect placeIn(const QWidget* w) const { return {w->mapTo(m_window, QPoint(0, 0)), w->size()}; }

    QWidget* m_window;
    QList<QWidget*> m_candidates;
    QList<QWidget*> m_covers;
};

} // namespace

void TabByPlace::markCover(QWidget* cover) {
    cover->setProperty(CoverProperty, true);
}

bool TabByPlace::step(QWidget* window, bool forward) {
    const Stops stops(window);
    const QList<QWidget*>& all = stops.candidates();
    if (all.isEmpty())
        return false;
    // The focused control, or the compound control that holds it; from
    // outside every control, Tab starts at the first (Shift+Tab at the last).
    QWidget* focus = QApplication::focusWidget();
    qsizetype at = forward ? all.size() - 1 : 0;
    for (qsizetype i = 0; focus && i < all.size(); ++i)
        if (all[i] == focus || all[i]->isAncestorOf(focus))
            at = i;
    for (qsizetype n = 1; n <= all.size(); ++n) {
        QWidget* next = all[(at + (forward ? n : all.size() - n)) % all.size()];
        if (stops.takesTab(next)) {
            next->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return true;
        }
    }
    return false;
}
