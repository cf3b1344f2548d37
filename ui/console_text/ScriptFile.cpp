// SPDX-License-Identifier: GPL-3.0-or-later
#include "ScriptFile.h"

#include "Cp1252.h"
#include "TextLines.h"

namespace ScriptFile {

// The status starts as Unreadable and stays so when the read fails. A truncated read is refused as
// TooLarge before any check for NUL bytes.
LoadResult load(const QString& path) {
    LoadResult result;
    const TextFile::Contents contents = TextFile::read(path);
    if (!contents.ok())
        return result;
    if (contents.truncated)
        result.status = LoadResult::TooLarge; // half a script is never sent
    else if (contents.bytes.contains('\0'))
        result.status = LoadResult::NotText;
    else {
        result.lines = TextLines::split(Cp1252::decode(contents.bytes));
        result.status = result.lines.isEmpty() ? LoadResult::Empty : LoadResult::Loaded;
    }
    return result;
}

// The first line alone decides: 10 characters or more selects character mode, and an empty script
// is Line.
Mode modeOf(const QStringList& lines) {
    return !lines.isEmpty() && lines.first().size() >= 10 ? Mode::Character : Mode::Line;
}

// For example, a delay of 50 gives 80 ms in line mode and 60 in character mode.
int intervalFor(Mode mode, int delay) {
    return delay + (mode == Mode::Line ? 30 : 10);
}

QString scriptText(const QStringList& lines) {
    QString text;
    for (const QString& line : lines)
        text += line + QStringLiteral("\r\n");
    return text;
}

int startPosition(Mode mode) {
    return mode == Mode::Line ? 0 : 1;
}

// In character mode pos counts from 1, so mid takes pos - 1. With text "ab\r\n", pos 1..4 yield a,
// b, CR, LF, and pos 5 returns nothing and puts pos back to 1.
std::optional<QString> nextPiece(Mode mode, const QStringList& lines, const QString& text,
                                 int& pos) {
    if (mode == Mode::Line && pos >= 0 && pos < lines.size())
        return lines[pos++];
    if (mode == Mode::Character && pos >= 1 && pos <= text.size())
        return text.mid(pos++ - 1, 1);
    pos = startPosition(mode);
    return std::nullopt;
}

} // namespace ScriptFile
