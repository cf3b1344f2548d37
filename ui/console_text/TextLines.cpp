// SPDX-License-Identifier: GPL-3.0-or-later
#include "TextLines.h"

namespace TextLines {

QStringList split(const QString& text) {
    QStringList lines;
    qsizetype start = 0;
    qsizetype i = 0;
    while (i < text.size()) {
        const QChar c = text[i];
        if (c != u'\r' && c != u'\n') {
            ++i;
            continue;
        }
        lines.append(text.sliced(start, i - start));
        // CR LF counts as one line end, and a lone CR or LF ends a line too, so "a\r\rb" gives
        // "a", "", "b".
        i += (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ? 2 : 1;
        start = i;
    }
    // Text after the last line end is the final line. A trailing line end leaves start at size and
    // adds nothing.
    if (start < text.size())
        lines.append(text.sliced(start));
    return lines;
}

} // namespace TextLines
