// SPDX-License-Identifier: GPL-3.0-or-later
#include "LineView.h"

#include "DeviceText.h"

#include <limits>

namespace LineView {
namespace {

const QString Gap = QStringLiteral("   ");

bool isDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

} // namespace

// Each character adds its four bits when it is a capital hexadecimal digit (lower case adds none),
// then a dot; the last dot becomes "b". "0080" gives "0000.0000.1000.0000b"; an empty text gives
// an empty one.
QString dottedBits(const QString& hex) {
    QString bits;
    for (const QChar c : hex) {
        const int value = isDigit(c)                 ? c.unicode() - u'0'
                          : (c >= u'A' && c <= u'F') ? c.unicode() - u'A' + 10
                                                     : -1;
        if (value >= 0)
            bits += QString::number(value, 2).rightJustified(4, u'0');
        bits += u'.';
    }
    if (!bits.isEmpty())
        bits.back() = u'b';
    return bits;
}

QString withValueViews(const QString& line) {
    // The value is read from the line's digits alone, wherever they stand.
    QString digits;
    for (const QChar c : line)
        if (isDigit(c))
            digits += c;
    // Digits are gathered from anywhere in the line: "HP128" reads 128, "A1B2" reads 12.
    // toLongLong fails on no digits or too many, and the line then stands alone.
    bool ok = false;
    const qlonglong value = digits.toLongLong(&ok);
    // The gathered digits carry no sign, so no lower bound is needed.
    if (!ok || value > std::numeric_limits<qint32>::max())
        return line;
    const QString hex = DeviceText::hex4(static_cast<quint32>(value));
    return line + Gap + hex + u'h' + Gap + dottedBits(hex);
}

} // namespace LineView
