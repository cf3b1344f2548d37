// SPDX-License-Identifier: GPL-3.0-or-later
#include "Conversion_V2.h"

#include "Errors.h"

#include <QLocale>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {
qint32 checkedSub(qint32 a, qint32 b) {
    qint32 r = 0;
    if (__builtin_sub_overflow(a, b, &r))
        throw EIntOverflow(QStringLiteral("Integer overflow"));
    return r;
}

qint32 checkedMul(qint32 a, qint32 b) {
    qint32 r = 0;
    if (__builtin_mul_overflow(a, b, &r))
        throw EIntOverflow(QStringLiteral("Integer overflow"));
    return r;
}

// A rounded value as a 64-bit integer; beyond that range it is an error.
qint64 checkedInt64(long double x) {
    if (!(x >= -0x1p63L && x < 0x1p63L))
        throw ERangeError(QStringLiteral("Range check error"));
    return qint64(x);
}

// x rounded half away from zero to a multiple of 10^-decimals.
long double roundTo(long double x, int decimals) {
    const long double scale = std::pow(10.0L, decimals);
    return std::round(x * scale) / scale;
}

// x rounded to `precision` significant digits, written with `decimals`
// decimals. It is rounded once, at whichever of the two positions comes first:
// rounding twice would carry a first rounding's half into the second.
// When the integer part has more digits than the precision allows, the text
// falls back to scientific notation.
QString fixedText(long double x, int precision, int decimals) {
    precision = std::clamp(precision, 1, 18);
    decimals = std::clamp(decimals, 0, 18);
    char text[64];
    const int exponent = x == 0 ? 0 : int(std::floor(std::log10(std::fabs(x))));
    if (exponent >= precision)
        std::snprintf(text, sizeof text, "%.*LE", precision - 1, x);
    else
        std::snprintf(text, sizeof text, "%.*Lf", decimals,
                      roundTo(x, std::min(decimals, precision - 1 - exponent)));
    return QString::fromLatin1(text).replace(QLatin1Char('.'), QLocale().decimalPoint());
}

int integerValue(const QString& text) {
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok)
        throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(text));
    return value;
}
} // namespace

void TConversion_V2::ValPosDrvToCaption(int Value, QString& Caption) const {
    if (ValInit_MinDrv == ValInit_MaxDrv) {
        Caption = QStringLiteral("0");
        return;
    }
    const qint32 drvSpan = checkedSub(ValInit_MinDrv, ValInit_MaxDrv);
    const qint32 capSpan = checkedSub(ValInit_MinCaption, ValInit_MaxCaption);
    const qint32 offset = checkedSub(Value, ValInit_MinDrv);
    const long double slope = static_cast<long double>(capSpan) / drvSpan;
    long double x = slope * offset + ValInit_MinCaption;
    switch (vTypeArrondi) {
    case Arr_VsPair:
        x = static_cast<long double>(checkedInt64(std::nearbyint(x)));
        break;
    case Arr_VsZero:
        x = static_cast<long double>(checkedInt64(std::trunc(x)));
        break;
    case Arr_VsPlusInf:
        x = checkedInt(qint64(checkedInt64(std::ceil(x))));
        break;
    case Arr_VsMoinsInf:
        x = checkedInt(qint64(checkedInt64(std::floor(x))));
        break;
    case Arr_IDONTCARE:
        break;
    }
    Caption = fixedText(x, vNumTotal, vNumAfterFloat);
}

int TConversion_V2::ValCaptionToDrv(int Value) const {
    if (Value < ValInit_MinCaption || Value > ValInit_MaxCaption) {
        const long double middle =
            ValInit_MinCaption +
            static_cast<long double>(checkedSub(ValInit_MaxCaption, ValInit_MinCaption)) / 2;
        Value = integerValue(fixedText(middle, 3, 0));
    }
    if (ValInit_MinCaption == ValInit_MaxCaption)
        return 0;
    const qint32 p = checkedMul(checkedSub(Value, ValInit_MinCaption),
                                checkedSub(ValInit_MinDrv, ValInit_MaxDrv));
    const long double y =
        static_cast<long double>(p) / checkedSub(ValInit_MinCaption, ValInit_MaxCaption);
    return integerValue(fixedText(y, vNumTotal, 0));
}
