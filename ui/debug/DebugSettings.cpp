// SPDX-License-Identifier: GPL-3.0-or-later
#include "DebugSettings.h"

#include "Cp1252.h"
#include "TextFile.h"
#include "TextLines.h"

namespace DebugSettings {

// A truncated read still gives lines: the first MaxBytes bytes are used, and a warning names the
// path.
std::optional<QStringList> read(const QString& path) {
    const TextFile::Contents contents = TextFile::read(path);
    if (!contents.ok())
        return std::nullopt;
    if (contents.truncated)
        qWarning("%s: only the first %lld bytes are read", qUtf8Printable(path),
                 static_cast<long long>(TextFile::MaxBytes));
    return TextLines::split(Cp1252::decode(contents.bytes));
}

// The name is compared with the text before the first '=', ignoring case. The first matching line
// wins, and a missing name gives an empty text.
QString value(const QStringList& lines, const QString& name) {
    for (const QString& line : lines) {
        const qsizetype equals = line.indexOf(u'=');
        if (equals >= 0 && QStringView(line).left(equals).compare(name, Qt::CaseInsensitive) == 0)
            return line.mid(equals + 1);
    }
    return {};
}

// All lines are encoded in the code page and each ended by CR LF into one buffer, which then goes
// to TextFile::write in a single call.
bool write(const QString& path, const QStringList& lines) {
    QByteArray bytes;
    for (const QString& line : lines)
        bytes += Cp1252::encode(line) + "\r\n";
    return !TextFile::write(path, bytes);
}

} // namespace DebugSettings
