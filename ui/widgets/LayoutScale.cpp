// SPDX-License-Identifier: GPL-3.0-or-later
#include "LayoutScale.h"

#include <QCheckBox>
#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QLayout>
#include <QProxyStyle>
#include <QRadioButton>
#include <QRect>
#include <QVariant>
#include <QWidget>
#include <cmath>
#include <vector>

namespace {

// Letters of every width, so a wide or narrow face counts as it is.
const char* const Sample = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

// Whether the widget's parent places it: a layout does, and so do Qt's own
// compound widgets (their parts are named qt_...).
bool placedByParent(const QWidget* w) {
    if (w->objectName().startsWith(QLatin1String("qt_")))
        return true;
    const QLayout* layout = w->parentWidget() ? w->parentWidget()->layout() : nullptr;
    return layout && layout->indexOf(w) >= 0;
}

const char* const MeasuredSize = "LayoutScale.measuredSize";

void scaleFixedSize(QWidget* w, qreal ratio) {
    if (w->property(MeasuredSize).toBool())
        return;
    if (w->minimumWidth() == w->maximumWidth())
        w->setFixedWidth(LayoutScale::scaled(w->minimumWidth(), ratio));
    if (w->minimumHeight() == w->maximumHeight())
        w->setFixedHeight(LayoutScale::scaled(w->minimumHeight(), ratio));
}

// A type size set by hand (a small type for dense panels) grows alike.
void scaleOwnFont(QWidget* w, qreal ratio) {
    if (!w->testAttribute(Qt::WA_SetFont) || w->font().pixelSize() <= 0)
        return;
    QFont font = w->font();
    font.setPixelSize(LayoutScale::scaled(font.pixelSize(), ratio));
    w->setFont(font);
}

// Radio dots and check boxes are drawn by the style at its own size: they
// grow with the layout.
class ScaledIndicators : public QProxyStyle {
public:
    explicit ScaledIndicators(qreal ratio) : m_ratio(ratio) {}

    int pixelMetric(PixelMetric metric, const QStyleOption* option,
                    const QWidget* widget) const override {
        const int size = QProxyStyle::pixelMetric(metric, option, widget);
        switch (metric) {
        case PM_ExclusiveIndicatorWidth:
        case PM_ExclusiveIndicatorHeight:
        case PM_IndicatorWidth:
        case PM_IndicatorHeight:
            return LayoutScale::scaled(size, m_ratio);
        default:
            return size;
        }
    }

private:
    qreal m_ratio;
};

} // namespace

qreal LayoutScale::ratioFor(const QFont& font) {
    QFont asDrawn = font;
    asDrawn.setPixelSize(DrawnPixelSize);
    const QFontMetricsF actual(font);
    const QFontMetricsF drawn(asDrawn);
    const QString sample = QLatin1String(Sample);
    const qreal byHeight = actual.height() / drawn.height();
    const qreal byWidth = actual.horizontalAdvance(sample) / drawn.horizontalAdvance(sample);
    return qMax(1.0, qMax(byHeight, byWidth));
}

void LayoutScale::keepMeasuredSize(QWidget* widget) {
    widget->setProperty(MeasuredSize, true);
}

int LayoutScale::scaled(int length, qreal ratio) {
    return static_cast<int>(std::lround(length * ratio));
}

// Edges, not sizes, are scaled: controls that touch keep touching.
QRect LayoutScale::scaled(const QRect& rect, qreal ratio) {
    const QPoint topLeft(scaled(rect.left(), ratio), scaled(rect.top(), ratio));
    const QPoint end(scaled(rect.left() + rect.width(), ratio),
                     scaled(rect.top() + rect.height(), ratio));
    return {topLeft, QSize(end.x() - topLeft.x(), end.y() - topLeft.y())};
}

qreal LayoutScale::apply(QWidget* window) {
    const qreal ratio = ratioFor(window->font());
    apply(window, ratio);
    return ratio;
}

// Each control's edges are scaled where they lie in the widget its place is
// measured from (the window, or a widget a layout places): a control that
// ends where its box ends still does, whatever the rounding.
void LayoutScale::apply(QWidget* window, qreal ratio) {
    if (qFuzzyCompare(ratio, 1.0))
        return;
    struct Placed {
        QWidget* widget;
        QWidget* anchor;
        QRect rect; // in the anchor
    };
    std::vector<Placed> placed;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (w->window() != window)
            continue; // a window of its own is scaled when it is built
        if (placedByParent(w))
            continue;
        QWidget* anchor = w->parentWidget();
        while (anchor != window && !placedByParent(anchor))
            anchor = anchor->parentWidget();
        placed.push_back({w, anchor, QRect(w->mapTo(anchor, QPoint(0, 0)), w->size())});
    }
    QHash<const QWidget*, QRect> scaledRects;
    for (const Placed& p : placed)
        scaledRects.insert(p.widget, scaled(p.rect, ratio));
    auto* indicators = new ScaledIndicators(ratio);
    indicators->setParent(window);
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (w->window() != window)
            continue;
        scaleOwnFont(w, ratio);
        scaleFixedSize(w, ratio);
        if (qobject_cast<QRadioButton*>(w) || qobject_cast<QCheckBox*>(w))
            w->setStyle(indicators);
    }
    for (const Placed& p : placed) {
        QRect rect = scaledRects.value(p.widget);
        if (p.widget->parentWidget() != p.anchor)
            rect.translate(-scaledRects.value(p.widget->parentWidget()).topLeft());
        p.widget->setGeometry(rect);
    }
    scaleOwnFont(window, ratio);
    scaleFixedSize(window, ratio);
    window->resize(scaled(window->width(), ratio), scaled(window->height(), ratio));
}
