// SPDX-License-Identifier: GPL-3.0-or-later
#include "Unit_Orbex.h"

#include <cmath>

namespace {
// x with exactly `decimals` decimals: the magnitude rounded half away from
// zero, a "-" whenever x is negative (also when every digit is 0), "."
// whatever the regional settings.
QString fixedText(long double x, int decimals) {
    const long double scale = std::pow(10.0L, decimals);
    QString digits = QString::number(qint64(std::round(std::fabs(x) * scale)));
    if (decimals > 0) {
        digits = digits.rightJustified(decimals + 1, QLatin1Char('0'));
        digits.insert(digits.size() - decimals, QLatin1Char('.'));
    }
    return x < 0 ? QLatin1Char('-') + digits : digits;
}
} // namespace

// The constants are written out (not 400/255 and so on): the texts are those
// of these exact factors.
QString TForm1::convscrolltostr_128a127(int v) const {
    return QString::number(qint64(v) - 128);
}

QString TForm1::convscrolltostr100a500(int v) const {
    return fixedText(v * 1.56862745098L + 100, 0) + QLatin1Char('%');
}

QString TForm1::convscrolltostr_16a16(int v) const {
    return fixedText(v * 0.02519685L - 1.6L, 1) + QStringLiteral("us");
}

QString TForm1::conscrollglkscp_0_360(int v) const {
    return fixedText(v / 0.7083333L, 0) + QChar(0x00B0);
}
