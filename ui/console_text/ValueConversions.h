// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <array>

// Number texts of the console's value editor: decimal, four-digit
// hexadecimal and the dotted bit text (0000.0000.1000.0000b).
namespace ValueConversions {

// Reads a signed 32-bit integer in the usual integer text form (see
// IntegerText.h); anything else raises EConvertError.
int readInteger(const QString& text);

// v in capital hexadecimal, zero-padded to at least four digits. Negative
// values show their 32-bit two's complement.
QString hex4(int value);

// The value of a dotted bit text of one to four groups (5, 10, 15 or 20
// characters), as decimal text; "0" for any other length.
QString bintodec(const QString& bits);

// The 16 characters that the bit fields show: the first four groups of a
// dotted bit text, most significant first. Missing positions read "0".
std::array<QChar, 16> bitFields(const QString& bits);

// Position, counted from 1, of bit field n (0..15) in a dotted bit text.
constexpr int bitPosition(int field) {
    return field + field / 4 + 1;
}

} // namespace ValueConversions
