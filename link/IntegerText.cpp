// SPDX-License-Identifier: GPL-3.0-or-later
#include "IntegerText.h"

#include <limits>

namespace {

// Returns -1 for any other character, including a to f in decimal text, so the caller rejects it.
int digitValue(char c, bool hexadecimal) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (hexadecimal && c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (hexadecimal && c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

std::optional<IntegerText> scanIntegerText(const QByteArray& text) {
    IntegerText result;
    qsizetype i = 0;
    while (i < text.size() && text[i] == ' ')
        ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        result.negative = text[i] == '-';
        ++i;
    }
    // "$", "x" or "X" alone introduces hexadecimal; "0x" needs a character after the 0, so a bare
    // "0" stays decimal and reads as 0.
    if (i < text.size() && (text[i] == '$' || text[i] == 'x' || text[i] == 'X')) {
        result.hexadecimal = true;
        ++i;
    } else if (i + 1 < text.size() && text[i] == '0' &&
               (text[i + 1] == 'x' || text[i + 1] == 'X')) {
        result.hexadecimal = true;
        i += 2;
    }
    // Empty text, blanks only, a lone sign or a lone prefix has no digits and is rejected.
    if (i >= text.size())
        return std::nullopt;
    const quint64 base = result.hexadecimal ? 16 : 10;
    // A trailing blank is no digit, so "12 " is rejected.
    for (; i < text.size(); ++i) {
        const int digit = digitValue(text[i], result.hexadecimal);
        if (digit < 0)
            return std::nullopt;
        result.magnitude = result.magnitude * base + quint64(digit);
        // Checking after each digit keeps the magnitude at most 16 * 4294967295 + 15, so the
        // quint64 cannot overflow.
        if (result.magnitude > std::numeric_limits<quint32>::max())
            return std::nullopt;
    }
    return result;
}

std::optional<qint32> parseInt32Text(const QByteArray& text) {
    const auto scanned = scanIntegerText(text);
    if (!scanned)
        return std::nullopt;
    // Decimal text reaches 2147483648 when negative and 2147483647 otherwise.
    const qint64 limit = scanned->negative ? qint64(1) << 31 : (qint64(1) << 31) - 1;
    // Hexadecimal skips the limit and is taken as a bit pattern: "$FFFFFFFF" gives -1. The sign is
    // applied by unsigned negation, so "-$FFFFFFFF" gives 1.
    if (!scanned->hexadecimal && qint64(scanned->magnitude) > limit)
        return std::nullopt;
    const auto pattern = static_cast<quint32>(scanned->magnitude);
    return static_cast<qint32>(scanned->negative ? 0u - pattern : pattern);
}
