// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The emulated device's settings: parameter indices by name, start values,
// ranges, and the groups that its whole-unit commands act on.
#include "CommandTable.h"
#include "OrbexParameters.h"
#include "ParameterIndex.h"

#include <QtGlobal>
#include <algorithm>
#include <array>

namespace DeviceSettings {

namespace P = ParameterIndex;

using Values = std::array<quint32, CommandTable::ParameterCount>;

// The values of a device of this type when it is switched on.
Values startValues(quint32 deviceType);

// The framing settings: picture and zoom window position and size. Kept by a
// factory reset, stored and recalled by "M" and "R".
inline constexpr std::array<int, 8> Framing{P::hPos,  P::vPos,  P::hSiz,  P::vSiz,
                                            P::zhPos, P::zvPos, P::zhSiz, P::zvSiz};

// The picture settings that the picture preset puts back to their defaults.
inline constexpr std::array<int, 15> PictureSettings{
    P::hPos,         P::vPos,        P::hSiz,        P::vSiz,       P::zhPos,
    P::zvPos,        P::zhSiz,       P::zvSiz,       P::blackLevel, P::levelofred,
    P::levelofgreen, P::levelofbleu, P::antiflicker, P::oasp,       P::hsmooth};

template <std::size_t N> bool contains(const std::array<int, N>& group, int index) {
    return std::find(group.begin(), group.end(), index) != group.end();
}

} // namespace DeviceSettings
