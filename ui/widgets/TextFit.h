// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFont>
#include <QString>
#include <QStringList>

class QWidget;

// Fits texts into fixed widths: a smaller type first, down to a smallest
// readable size, then an elided text.
namespace TextFit {

// The size of the small type of dense tool windows; below it the type is
// no longer readable on a plain screen.
constexpr int MinPixelSize = 7;

struct Fitted {
    QFont font;
    QString text; // the text as shown: whole, or elided
    bool elided = false;
};

// The base font if every text fits the width in it; otherwise the largest
// smaller pixel size at which they all fit, and MinPixelSize at the least.
QFont fontFor(const QFont& base, const QStringList& texts, int width);

// The text in the font that fits it, elided when even MinPixelSize is too
// large.
Fitted fit(const QFont& base, const QString& text, int width, Qt::TextElideMode mode);

// The width a label or button gives its text, inside frame and margins.
int textWidth(const QWidget* widget);

} // namespace TextFit
