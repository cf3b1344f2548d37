#include "PageBuilders.h"

#include <QTabWidget>

namespace {

constexpr int BoxBottomMargin = 4; // below a box's last row, above its frame

// Where the page's controls lie. Plain container widgets (panels that hold
// controls, covers) count by what they hold, not by their own rectangle,
// which may reach past the page on purpose.
QRect controlsRect(QWidget* page) {
    QRect area;
    for (QWidget* w : page->findChildren<QWidget*>()) {
        if (w->isHidden() || w->metaObject() == &QWidget::staticMetaObject)
            continue;
        area |= QRect(w->mapTo(page, QPoint(0, 0)), w->size());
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
