// SPDX-License-Identifier: GPL-3.0-or-later
#include "DebugSettings.h"

#include "Cp1252.h"
#include "TextLines.h"

namespace DebugSettings {

// Gives nothing when the contents are not ok. Otherwise the bytes are decoded from the code page
// and split at CR LF, CR or LF.
std::optional<QStringList> read(RewrittenFile& file) {
    const TextFile::Contents contents = file.read();
    if (!contents.ok())
        return std::nullopt;
    return TextLines::split(Cp1252::decode(contents.bytes));
}

// Only the text before the first '=' is the name, so "Desc1=a=b" matches desc1 with the value
// "a=b". Lines without '=' are skipped.
QString value(const QStringList& lines, const QString& name) {
    for (const QString& line : lines) {
        const qsizetype equals = line.indexOf(u'=');
        if (equals >= 0 && QStringView(line).left(equals).compare(name, Qt::CaseInsensitive) == 0)
            return line.mid(equals + 1);
    }
    return {};
}

// Every line, the last included, is encoded and ended by CR LF, and the whole buffer goes to the
// file in one write.
bool write(const RewrittenFile& file, const QStringList& lines) {
    QByteArray bytes;
    for (const QString& line : lines)
        bytes += Cp1252::encode(line) + "\r\n";
    return file.write(bytes);
}

} // namespace DebugSettings
