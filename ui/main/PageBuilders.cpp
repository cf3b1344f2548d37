// SPDX-License-Identifier: GPL-3.0-or-later
#include "PageBuilders.h"

#include <QTabWidget>

namespace {

constexpr int BoxBottomMargin = 4; // below a box's last row, above its frame

// Where the controls of `holder` lie, offset by `origin`. Plain container
// widgets (panels that hold controls) count by what they hold, not by their
// own rectangle, which may reach past the page on purpose; any other control
// counts by its rectangle, which holds its own parts.
QRect controlsRect(const QWidget* holder, QPoint origin = {}) {
    QRect area;
    for (const QWidget* w : holder->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (w->isHidden())
            continue;
        if (w->metaObject() == &QWidget::staticMetaObject)
            area |= controlsRect(w, origin + w->pos());
        else
            area |= w->geometry().translated(origin);
    }
    return area;
}

} // namespace

void keepPagesInView(QTabWidget* pages) {
    for (int i = 0; i < pages->count(); ++i) {
        QWidget* page = pages->widget(i);
        const QRect area = controlsRect(page);
        page->setMinimumSize(qMax(0, area.right() + 1), qMax(0, area.bottom() + 1));
    }
    if (!pages->parentWidget() || !pages->parentWidget()->layout())
        pages->resize(pages->size().expandedTo(pages->minimumSizeHint()));
}

void fitRow(const QList<QWidget*>& row, int gap) {
    int reached = 0;
    int bottom = 0;
    for (QWidget* control : row) {
        QRect place = control->geometry();
        place.moveLeft(qMax(place.left(), reached));
        place.setWidth(qMax(place.width(), control->sizeHint().width()));
        place.setHeight(qMax(place.height(), control->sizeHint().height()));
        control->setGeometry(place);
        reached = place.right() + 1 + gap;
        bottom = qMax(bottom, place.bottom() + 1);
    }
    // A page is kept whole by keepPagesInView; a box around the row grows here.
    QWidget* box = row.isEmpty() ? nullptr : row.last()->parentWidget();
    if (qobject_cast<QGroupBox*>(box))
        box->resize(qMax(box->width(), reached), qMax(box->height(), bottom + BoxBottomMargin));
}
