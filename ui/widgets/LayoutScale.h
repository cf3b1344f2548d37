// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtGlobal>

class QFont;
class QRect;
class QWidget;

// Windows placed by hand were laid out for one type size. In a larger type
// (a desktop setting) the whole layout grows by the ratio of the two, as
// forms were scaled: every place, size, fixed size and hand-set type size,
// and the window's own size; so every control keeps its place and its text
// its room. A smaller type leaves the layout as drawn.
class LayoutScale {
public:
    // The type the layouts were drawn for: 9 pt at 96 dots an inch.
    static constexpr int DrawnPixelSize = 12;

    // How much larger `font` is than the drawn type of its family, by
    // height and by width, the larger of the two; 1 at the least.
    static qreal ratioFor(const QFont& font);

    // Scales `window` and everything placed in it by hand to the ratio of
    // its font; call once, when it is built. Returns the ratio.
    static qreal apply(QWidget* window);
    static void apply(QWidget* window, qreal ratio);

    // A widget sized from its texts in the type it is shown in keeps that
    // size; its place still scales.
    static void keepMeasuredSize(QWidget* widget);

    static int scaled(int length, qreal ratio);
    static QRect scaled(const QRect& rect, qreal ratio);
};
