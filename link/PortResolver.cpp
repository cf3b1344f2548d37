// SPDX-License-Identifier: GPL-3.0-or-later
#include "PortResolver.h"

#include <QRegularExpression>

std::optional<qint64> PortResolver::comNumber(const QString& name) {
    // Matches "com" or "\\.\com" in any case with 1 to 9 digits and no leading zero, so the number
    // fits qint64; "COM03" and "com0" do not match and stay paths.
    static const QRegularExpression comName(
        QStringLiteral(R"(^(?:\\\\\.\\)?com([1-9][0-9]{0,8})$)"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = comName.match(name);
    if (!match.hasMatch())
        return std::nullopt;
    return match.captured(1).toLongLong();
}

QString PortResolver::environmentPath(qint64 number) {
    // Example: com12 reads $ORBEX_COM12, decoded from the local 8-bit encoding.
    return QString::fromLocal8Bit(qgetenv(("ORBEX_COM" + QByteArray::number(number)).constData()));
}

QString PortResolver::path(const QString& name) const {
    const std::optional<qint64> number = comNumber(name);
    if (!number)
        return name;
    if (const QString mapped = environmentPath(*number); !mapped.isEmpty())
        return mapped;
    // Numbers above PortCount skip the map: com12 gives /dev/ttyS11 unless $ORBEX_COM12 is set.
    if (*number <= PortMap::PortCount)
        if (const QString path = m_map.path(int(*number)); !path.isEmpty())
            return path;
    return QStringLiteral("/dev/ttyS") + QString::number(*number - 1);
}
