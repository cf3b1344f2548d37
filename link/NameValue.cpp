// SPDX-License-Identifier: GPL-3.0-or-later
#include "NameValue.h"

#include <algorithm>
#include <limits>

namespace NameValue {
namespace {

// Only spaces and tabs are removed, so other whitespace such as a line end stays in the value and
// fails the digit test.
QString trimmedOfBlanks(const QString& text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    const auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    while (begin < end && blank(text[begin]))
        ++begin;
    while (end > begin && blank(text[end - 1]))
        --end;
    return text.mid(begin, end - begin);
}

} // namespace

Texts split(const QString& text) {
    // Only the first "=" splits: "a=b=c" gives name "a" and value "b=c".
    const qsizetype equals = text.indexOf(QLatin1Char('='));
    if (equals < 0)
        throw Error(QStringLiteral("%1 is not name=value").arg(quoted(text)));
    return Texts{trimmedOfBlanks(text.left(equals)), trimmedOfBlanks(text.mid(equals + 1))};
}

Pair read(const QString& text, const std::function<int(const QString& name)>& lookup) {
    const auto [name, value] = split(text);
    // The trimmed name goes to lookup as it is, an empty one included.
    const int index = lookup(name);
    if (index < 0)
        throw Error(QStringLiteral("unknown setting %1").arg(quoted(name)));
    // This test lets only ASCII digits reach the conversion; an empty value fails here.
    const bool digits = !value.isEmpty() && std::all_of(value.begin(), value.end(), [](QChar c) {
        return c >= QLatin1Char('0') && c <= QLatin1Char('9');
    });
    if (!digits)
        throw Error(
            QStringLiteral("%1: the value %2 is not a whole number").arg(name, quoted(value)));
    bool ok = false;
    const qulonglong number = value.toULongLong(&ok);
    // A digit run too long for 64 bits fails the conversion, and 4294967296 converts but exceeds
    // the limit; both give the same "outside" message.
    if (!ok || number > std::numeric_limits<quint32>::max())
        throw Error(QStringLiteral("%1: the value %2 is outside 0 to %3")
                        .arg(name, quoted(value))
                        .arg(std::numeric_limits<quint32>::max()));
    return Pair{index, static_cast<quint32>(number)};
}

// Tab, line feed and carriage return get letter escapes; other C0 and C1 controls and DEL become
// \x with two lower-case hex digits (U+001B gives "\x1b"). Everything else, non-ASCII letters
// included, is kept.
QString escaped(const QString& text) {
    QString shown;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u == '\t')
            shown += QStringLiteral("\\t");
        else if (u == '\n')
            shown += QStringLiteral("\\n");
        else if (u == '\r')
            shown += QStringLiteral("\\r");
        else if (u < 0x20 || (u >= 0x7F && u < 0xA0))
            shown += QStringLiteral("\\x%1").arg(uint(u), 2, 16, QLatin1Char('0'));
        else
            shown += c;
    }
    return shown;
}

QString quoted(const QString& text) {
    return QLatin1Char('"') + escaped(text) + QLatin1Char('"');
}

} // namespace NameValue
