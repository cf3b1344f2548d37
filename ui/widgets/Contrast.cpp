// SPDX-License-Identifier: GPL-3.0-or-later
#include "Contrast.h"

#include <cmath>

namespace Contrast {

namespace {

// Turns an sRGB channel from 0 to 1 into linear light; below 0.04045 the curve is a straight line.
qreal linear(qreal channel) {
    return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

// Weighted sum of the linear channels: 1 for white, 0 for black.
qreal luminance(const QColor& c) {
    const QColor rgb = c.toRgb();
    return 0.2126 * linear(rgb.redF()) + 0.7152 * linear(rgb.greenF()) +
           0.0722 * linear(rgb.blueF());
}

QColor mixed(const QColor& from, const QColor& to, qreal share) {
    const auto mix = [share](qreal a, qreal b) { return a + (b - a) * share; };
    return QColor::fromRgbF(float(mix(from.redF(), to.redF())),
                            float(mix(from.greenF(), to.greenF())),
                            float(mix(from.blueF(), to.blueF())));
}

} // namespace

// The order of a and b does not matter; black on white gives (1 + 0.05) / (0 + 0.05) = 21.
qreal ratio(const QColor& a, const QColor& b) {
    const qreal la = luminance(a);
    const qreal lb = luminance(b);
    return (qMax(la, lb) + 0.05) / (qMin(la, lb) + 0.05);
}

QColor readable(const QColor& wanted, const QColor& background, qreal minimum) {
    const QColor end = luminance(background) < 0.18 ? QColor(Qt::white) : QColor(Qt::black);
    QColor colour = wanted.toRgb();
    // Each step mixes the original colour afresh, 5 % further towards the end; step 20 is the end
    // colour itself, and the loop stops there even if the minimum is not reached.
    for (int step = 1; step <= 20 && ratio(colour, background) < minimum; ++step)
        colour = mixed(wanted.toRgb(), end, step / 20.0);
    return colour;
}

} // namespace Contrast
