// SPDX-License-Identifier: GPL-3.0-or-later
// The console's script reader: any file loads as lines or is refused with a
// reason, and a transfer sends exactly the script, piece by piece.
#include "FuzzSupport.h"
#include "ScriptFile.h"

using FuzzSupport::require;

namespace {

// The position is handed to nextPiece on each call; once it gives no piece, the position must be
// back at the start, ready for another transfer.
void transfer(const QStringList& lines) {
    const ScriptFile::Mode mode = ScriptFile::modeOf(lines);
    const QString text = ScriptFile::scriptText(lines);
    QStringList pieces;
    int pos = ScriptFile::startPosition(mode);
    while (const std::optional<QString> piece = ScriptFile::nextPiece(mode, lines, text, pos))
        pieces << *piece;
    require(pos == ScriptFile::startPosition(mode), "the end puts the position back");
    // In line mode each piece must be a whole line; in character mode only the joined pieces are
    // compared, so pieces may be of any size.
    if (mode == ScriptFile::Mode::Line)
        require(pieces == lines, "line mode sends each line once, in order");
    else
        require(pieces.join(QString()) == text, "character mode sends the text once, in order");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString path = FuzzSupport::scratchFile(QStringLiteral("script.txt"), bytes);

    using Result = ScriptFile::LoadResult;
    const Result loaded = ScriptFile::load(path);
    // A NUL byte anywhere makes the file NotText, and no lines are looked at.
    if (bytes.contains('\0')) {
        require(loaded.status == Result::NotText, "a file with NUL bytes is no script");
        return 0;
    }
    require(loaded.status == (loaded.lines.isEmpty() ? Result::Empty : Result::Loaded),
            "a text file loads, or is empty");
    // Only an empty file gives no line; a file holding just a line end still gives one.
    require(loaded.lines.isEmpty() == bytes.isEmpty(), "only an empty file has no line");
    transfer(loaded.lines);
    return 0;
}
