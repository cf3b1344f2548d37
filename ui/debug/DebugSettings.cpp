#include "DebugSettings.h"

#include "Cp1252.h"
#include "TextFile.h"
#include "TextLines.h"

#include <QSaveFile>

namespace DebugSettings {

std::optional<QStringList> read(const QString& path) {
    const TextFile::Contents contents = TextFile::read(path);
    if (!contents.ok())
        return std::nullopt;
    if (contents.truncated)
        qWarning("%s: only the first %lld bytes are read", qUtf8Printable(path),
                 static_cast<long long>(TextFile::MaxBytes));
    return TextLines::split(Cp1252::decode(contents.bytes));
}

QString value(const QStringList& lines, const QString& name) {
    for (const QString& line : lines) {
        const qsizetype equals = line.indexOf(u'=');
        if (equals >= 0 && QStringView(line).left(equals).compare(name, Qt::CaseInsensitive) == 0)
            return line.mid(equals + 1);
    }
    return {};
}

bool write(const QString& path, const QStringList& lines) {
    QSaveFile file(path);
    // A directory that takes no new file: written in place. Unbuffered, as
    // Qt takes that fallback reliably only for an unbuffered open.
    file.setDirectWriteFallback(true);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return false;
    for (const QString& line : lines)
        file.write(Cp1252::encode(line) + "\r\n");
    return file.commit();
}

} // namespace DebugSettings
