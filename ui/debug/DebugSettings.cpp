#include "DebugSettings.h"

#include "Cp1252.h"
#include "TextLines.h"

#include <QFile>
#include <QSaveFile>

namespace DebugSettings {

std::optional<QStringList> read(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    if (file.error() != QFile::NoError)
        return std::nullopt;
    return TextLines::split(Cp1252::decode(bytes));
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
