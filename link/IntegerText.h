// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <optional>

// A number in the usual integer text form: optional leading blanks, an
// optional sign, then decimal digits or a hexadecimal number introduced by
// "$", "x" or "0x". Nothing may follow.
struct IntegerText {
    bool negative = false;
    bool hexadecimal = false;
    quint64 magnitude = 0;
};

// Empty when the text is not in that form or its magnitude exceeds 32 bits.
std::optional<IntegerText> scanIntegerText(const QByteArray& text);

// The text as a signed 32-bit integer: decimal within -2147483648..2147483647,
// hexadecimal up to $FFFFFFFF taken as the 32-bit pattern.
std::optional<qint32> parseInt32Text(const QByteArray& text);
