// SPDX-License-Identifier: GPL-3.0-or-later
#include "DeviceText.h"

#include "DeviceModels.h"

namespace DeviceText {

// An unknown type (indexOf gives -1) yields an empty string; a known one gives the table's Latin-1
// name, untranslated.
QString modelName(quint32 deviceType) {
    const int index = DeviceModels::indexOf(deviceType);
    return index < 0 ? QString()
                     : QString::fromLatin1(DeviceModels::Table[std::size_t(index)].name);
}

// The minor part is not zero-padded, so 105 gives "1.5" while 150 gives "1.50".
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
