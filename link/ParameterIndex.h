// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "OrbexParameters.h"

// Parameter indices by driver property name: ParameterIndex::hPos is 24.
namespace ParameterIndex {
enum : int {
#define ORBEX_INDEX(index, key, code, property, kind, writable, def, event) property = index,
    ORBEX_PARAMETERS(ORBEX_INDEX)
#undef ORBEX_INDEX
};
} // namespace ParameterIndex
