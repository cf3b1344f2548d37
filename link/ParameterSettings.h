// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "DeviceModels.h"

#include <QString>
#include <QtGlobal>

// Lookups over the settings table of OrbexSettings.h, by parameter index.
namespace ParameterSettings {

// What a device profile does with a parameter.
enum class ProfileRole {
    ReadOnly, // a reported value: written as a comment, never sent
    Restored, // an adjustment: saved and restored
    Genlock,  // an adjustment of the genlock input: restored on type 65 only
    Never,    // a command or debug value: written as a comment, never sent
};

ProfileRole profileRole(int index);
// The highest value the setting accepts; 4294967295 for read-only values.
quint32 maximum(int index);
// Whether the setting is a command that acts once, whatever it reports after.
bool actsOnce(int index);
// Whether the device type has the genlock input (the model table's fact).
using DeviceModels::hasGenlock;
// Whether a restore onto a device of this type sends the parameter.
bool restoredOn(int index, quint32 deviceType);

} // namespace ParameterSettings
