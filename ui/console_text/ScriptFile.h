// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "TextFile.h"

#include <QString>
#include <QStringList>
#include <optional>

// The console's script files: loading, the transfer mode and its pacing, and
// the piece of the script that each tick sends.
namespace ScriptFile {

// Larger files are refused: a character-mode transfer of 1 MiB already
// takes hours.
constexpr qint64 MaxBytes = TextFile::MaxBytes;

enum class Mode { Line, Character };

struct LoadResult {
    enum Status {
        Loaded,     // lines holds the script
        Unreadable, // missing, not a regular file, no access
        Empty,      // read, but holds no line
        TooLarge,   // more than MaxBytes
        NotText,    // holds NUL bytes: a binary file
    };
    Status status = Unreadable;
    QStringList lines;
};

// Reads the file as text in the console's single-byte code page.
LoadResult load(const QString& path);

// Line mode when the first line has at most 9 characters.
Mode modeOf(const QStringList& lines);

// The timer period in milliseconds for a delay D: D + 30 per line, D + 10
// per character.
int intervalFor(Mode mode, int delay);

// The lines joined, each followed by CR LF: what character mode sends.
QString scriptText(const QStringList& lines);

// Where a new transfer starts: line 0, or character 1.
int startPosition(Mode mode);

// One tick. Returns the piece to send at pos and advances pos; at the end
// returns nothing and puts pos back to the start. In line mode pos counts
// lines from 0 (the piece may be empty); in character mode it counts the
// characters of text from 1.
std::optional<QString> nextPiece(Mode mode, const QStringList& lines, const QString& text,
                                 int& pos);

} // namespace ScriptFile
