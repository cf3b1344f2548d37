// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>

// Contrast between colours as accessibility guidelines measure it (WCAG
// 2): 1 for equal colours, 21 for black on white. Text wants 4.5, marks 3.
namespace Contrast {

constexpr qreal ForText = 4.5;
constexpr qreal ForMarks = 3.0;

qreal ratio(const QColor& a, const QColor& b);

// `wanted` itself when it has `minimum` against `background`; otherwise
// mixed towards white (on a dark background) or black until it has.
QColor readable(const QColor& wanted, const QColor& background, qreal minimum);

} // namespace Contrast
