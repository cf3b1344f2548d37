// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QtGlobal>

// Texts about the connected device, as the About window words them.
namespace DeviceText {

// The model's name from DeviceModels, untranslated; empty for an unknown type.
QString modelName(quint32 deviceType);
// The firmware version from VERUPD (major * 100 + minor): 104 gives "1.4".
QString firmwareVersion(quint32 verupd);
// Capital hexadecimal, at least four digits: 26 gives "001A".
QString hex4(quint32 value);
// Whether the options mask holds the SDI output (bit 0).
bool hasSdiOption(quint32 options);

} // namespace DeviceText
