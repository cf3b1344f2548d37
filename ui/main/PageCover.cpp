// SPDX-License-Identifier: GPL-3.0-or-later
#include "PageCover.h"

#include <QEvent>
#include <QPainter>
#include <QPixmap>
#include <QTabWidget>

PageCover::PageCover(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void PageCover::setCovered(QWidget* control) {
    if (m_covered)
        m_covered->removeEventFilter(this);
    m_covered = control;
    if (m_covered)
        m_covered->installEventFilter(this);
    followCovered();
    applyCover();
}

// The explicit shown flag counts, not the page's: switching tabs changes nothing.
void PageCover::applyCover() {
    if (m_covered)
        m_covered->setEnabled(isHidden());
}

bool PageCover::event(QEvent* event) {
    const bool result = QWidget::event(event);
    if (event->type() == QEvent::ShowToParent || event->type() == QEvent::HideToParent)
        applyCover();
    return result;
}

bool PageCover::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_covered && (event->type() == QEvent::Move || event->type() == QEvent::Resize))
        followCovered();
    return QWidget::eventFilter(watched, event);
}

void PageCover::followCovered() {
    if (!m_covered || !parentWidget())
        return;
    setGeometry(QRect(m_covered->mapTo(parentWidget(), QPoint(0, 0)), m_covered->size()));
    raise();
}

// The page itself paints nothing: what shows through it is the tab control's
// pane (or the window). That is drawn here, without any of the controls, and
// over it the box that holds the covered control, if shown, without its items.
void PageCover::paintEvent(QPaintEvent*) {
    QWidget* backdrop = parentWidget();
    for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
        backdrop = w;
        if (qobject_cast<QTabWidget*>(w) || w->autoFillBackground() || w->isWindow())
            break;
    }
    QPixmap patch(size() * devicePixelRatio());
    patch.setDevicePixelRatio(devicePixelRatio());
    patch.fill(palette().color(QPalette::Window));
    if (backdrop) {
        const QPoint origin = mapTo(backdrop, QPoint(0, 0));
        backdrop->render(&patch, QPoint(0, 0), QRegion(QRect(origin, size())),
                         QWidget::DrawWindowBackground);
    }
    QWidget* holder = m_covered ? m_covered->parentWidget() : nullptr;
    if (holder && holder != parentWidget() && holder->isVisible()) {
        const QPoint origin = mapTo(window(), QPoint(0, 0)) - holder->mapTo(window(), QPoint(0, 0));
        holder->render(&patch, QPoint(0, 0), QRegion(QRect(origin, size())), {});
    }
    QPainter(this).drawPixmap(0, 0, patch);
}
