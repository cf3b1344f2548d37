/*
 * Reads a script file into lines and serves it piece by piece for a timer-paced transfer. load
 * accepts only a regular file no larger than MaxBytes and free of NUL bytes, then splits it at CR,
 * LF or CRLF. modeOf picks Character mode when the first line has at least 10 characters.
 * nextPiece then walks a position through whole lines, or through single bytes of the CRLF-joined
 * text. The caller must pass the same mode to startPosition and nextPiece, since the positions
 * differ: 0-based in Line mode, 1-based in Character mode.
 */
#include "ScriptFile.h"

#include <QFile>
#include <QFileInfo>

namespace ScriptFile {

LoadResult load(const QString& path) {
    LoadResult result;
    // Only regular files: a FIFO would block the open, a device would never end.
    if (!QFileInfo(path).isFile())
        return result;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return result;
    // Reading one byte past the limit detects an oversized file without reading all of it.
    const QByteArray bytes = file.read(MaxBytes + 1);
    if (file.error() != QFileDevice::NoError)
        return result;
    if (bytes.size() > MaxBytes)
        result.status = LoadResult::TooLarge;
    else if (bytes.contains('\0'))
        result.status = LoadResult::NotText;
    else {
        result.lines = splitLines(bytes);
        result.status = result.lines.isEmpty() ? LoadResult::Empty : LoadResult::Loaded;
    }
    return result;
}

// "a\r\nb\rc\n" gives "a", "b" and "c", and a final line end adds no empty line, but "a\n\nb"
// keeps the blank "" in the middle. Latin-1 maps each byte to one character, so toLatin1 restores
// the same bytes.
QStringList splitLines(const QByteArray& bytes) {
    QStringList lines;
    qsizetype start = 0;
    qsizetype i = 0;
    while (i < bytes.size()) {
        const char c = bytes[i];
        if (c != '\r' && c != '\n') {
            ++i;
            continue;
        }
        lines.append(QString::fromLatin1(bytes.sliced(start, i - start)));
        i += (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ? 2 : 1;
        start = i;
    }
    if (start < bytes.size())
        lines.append(QString::fromLatin1(bytes.sliced(start)));
    return lines;
}

Mode modeOf(const QStringList& lines) {
    return !lines.isEmpty() && lines.first().size() >= 10 ? Mode::Character : Mode::Line;
}

int intervalFor(Mode mode, int delay) {
    return delay + (mode == Mode::Line ? 30 : 10);
}

QByteArray scriptText(const QStringList& lines) {
    QByteArray text;
    for (const QString& line : lines)
        text += line.toLatin1() + "\r\n";
    return text;
}

int startPosition(Mode mode) {
    return mode == Mode::Line ? 0 : 1;
}

std::optional<QByteArray> nextPiece(Mode mode, const QStringList& lines, const QByteArray& text,
                                    int& pos) {
    if (mode == Mode::Line && pos >= 0 && pos < lines.size())
        return lines[pos++].toLatin1();
    // Example with the text "ab\r\n": position 1 gives "a" and position 4 gives "\n". Position 5
    // returns nothing and resets the position to 1.
    if (mode == Mode::Character && pos >= 1 && pos <= text.size())
        return text.mid(pos++ - 1, 1);
    pos = startPosition(mode);
    return std::nullopt;
}

} // namespace ScriptFile
