#include "DeviceText.h"

namespace DeviceText {

QString modelName(quint32 deviceType) {
    switch (deviceType) {
    case 64:
        return QStringLiteral("Orbex Gamma");
    case 65:
        return QStringLiteral("Orbex Delta");
    default:
        return {};
    }
}

QString firmwareVersion(quint32 verupd) {
    return QString::number(verupd / 100) + QLatin1Char('.') + QString::number(verupd % 100);
}

QString hex4(quint32 value) {
    return QString::number(value, 16).toUpper().rightJustified(4, QLatin1Char('0'));
}

bool hasSdiOption(quint32 options) {
    return (options & 1u) != 0;
}

} // namespace DeviceText
