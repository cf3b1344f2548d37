// SPDX-License-Identifier: GPL-3.0-or-later
#include "DeviceSettings.h"

#include "DeviceModels.h"

namespace DeviceSettings {
namespace {

constexpr std::array<quint32, CommandTable::ParameterCount> DeclaredDefaults{{
#define ORBEX_DEFAULT(index, key, code, property, kind, writable, def, event) def,
    ORBEX_PARAMETERS(ORBEX_DEFAULT)
#undef ORBEX_DEFAULT
}};

} // namespace

// Start values: the declared defaults, centred phases and a measured VGA
// input (31 kHz, 59 Hz, 525 lines, separate syncs).
Values startValues(quint32 deviceType) {
    Values v = DeclaredDefaults;
    auto set = [&v](int index, quint32 value) { v[static_cast<std::size_t>(index)] = value; };
    set(P::deviceType, deviceType);
    set(P::freqMeasure, 44928);
    set(P::Ichecksum, 0x1A2B);
    set(P::Kchecksum, 0x3C4D);
    set(P::Schecksum, 0x5E6F);
    set(P::Vchecksum, 0x7081);
    set(P::Fchecksum, 0x92A3);
    set(P::VERUPD, 104);
    set(P::options, 1);
    set(P::lineDuration, 1428);
    set(P::lineSyncDur, 171);
    set(P::frameDur, 525);
    set(P::frameSyncDur, 2);
    set(P::sigPresence, 1);
    set(P::familySig, 3);
    set(P::glkscp, 127);
    set(P::alighorgenlock, 63);
    if (DeviceModels::hasGenlock(deviceType)) {
        // A PAL reference is present on the genlock input.
        set(P::famsignalref, 3);
        set(P::freqhatsignref, 5000);
    }
    return v;
}

} // namespace DeviceSettings
