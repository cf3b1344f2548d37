// SPDX-License-Identifier: GPL-3.0-or-later
#include "ValueConversions.h"

#include "Errors.h"
#include "IntegerText.h"

#include <QCoreApplication>

namespace ValueConversions {

namespace {
[[noreturn]] void notAnInteger(const QString& text) {
    throw EConvertError(
        QCoreApplication::translate("ValueConversions", "'%1' is not a valid integer value")
            .arg(text));
}
} // namespace

// Any parse failure throws, and the message quotes the caller's text as it was given.
int readInteger(const QString& text) {
    const std::optional<qint32> value = parseInt32Text(text.toLatin1());
    if (!value)
        notAnInteger(text);
    return *value;
}

// Going through quint32 makes -1 become "FFFFFFFF", while 255 becomes "ff", then "FF", then
// "00FF". Longer values are never cut to four digits.
QString hex4(int value) {
    return QString::number(static_cast<quint32>(value), 16)
        .toUpper()
        .rightJustified(4, QLatin1Char('0'));
}

// Each of the 4 × groups positions is weighted by a power of two, from the highest down. In
// "0000.0000.1000.0000b", field 8 sits at index 10 and adds 1 << 7, giving "128".
QString bintodec(const QString& bits) {
    const qsizetype length = bits.size();
    if (length != 5 && length != 10 && length != 15 && length != 20)
        return QStringLiteral("0");
    const int groups = static_cast<int>(length / 5);
    qint64 sum = 0;
    for (int bit = 0; bit < 4 * groups; ++bit) {
        const QChar c = bits[bitPosition(bit) - 1];
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            notAnInteger(QString(c));
        sum += qint64(c.unicode() - '0') << (4 * groups - 1 - bit);
    }
    return QString::number(sum);
}

// Positions past the end read '0'. With the 10-character text "0000.1111.", fields 8..15 are all
// '0' because bitPosition(8) is 11.
std::array<QChar, 16> bitFields(const QString& bits) {
    std::array<QChar, 16> fields;
    for (int n = 0; n < 16; ++n) {
        const int index = bitPosition(n) - 1;
        fields[n] = index < bits.size() ? bits[index] : QLatin1Char('0');
    }
    return fields;
}

} // namespace ValueConversions
