// SPDX-License-Identifier: GPL-3.0-or-later
#include "ParameterSettings.h"

#include "CommandTable.h"
#include "OrbexParameters.h"
#include "OrbexSettings.h"
#include "ParameterIndex.h"

#include <algorithm>
#include <array>
#include <limits>

namespace ParameterSettings {
namespace {

// One row of the settings table, resolved to its parameter index through ParameterIndex, so a row
// naming a property the parameter table lacks does not compile.
struct Row {
    int index;
    quint32 maximum;
    ProfileRole role;
};

#define ORBEX_SETTING_ROW(property, maximum, role)                                                 \
    Row{ParameterIndex::property, maximum, ProfileRole::role},
// The rows in the order of OrbexSettings.h; every lookup below scans them from the start.
constexpr Row Rows[] = {ORBEX_SETTINGS(ORBEX_SETTING_ROW)};
#undef ORBEX_SETTING_ROW

#define ORBEX_WRITABLE(index, key, code, property, kind, writable, def, event) writable,
// The parameter table lists its rows in index order 0 to 58, so the position in this array is the
// parameter index.
constexpr std::array<bool, CommandTable::ParameterCount> Writable{
    {ORBEX_PARAMETERS(ORBEX_WRITABLE)}};
#undef ORBEX_WRITABLE

// One row for each writable parameter, none for the others.
constexpr bool rowsMatchWritables() {
    // Counts the rows that name each index. A duplicate row gives 2, a missing writable row gives
    // 0, and a row for a read-only parameter gives 1 against 0; any of these fails the
    // static_assert and stops the build.
    for (int i = 0; i < CommandTable::ParameterCount; ++i) {
        int rows = 0;
        for (const Row& row : Rows)
            rows += row.index == i;
        if (rows != (Writable[static_cast<std::size_t>(i)] ? 1 : 0))
            return false;
    }
    return true;
}
static_assert(rowsMatchWritables(), "OrbexSettings.h needs one row per writable parameter");

// The index is checked before the search; nullptr means the parameter has no row, which is the
// case only for read-only ones.
const Row* find(int index) {
    CommandTable::checkIndex(index);
    for (const Row& row : Rows)
        if (row.index == index)
            return &row;
    return nullptr;
}

} // namespace

// A parameter without a row, such as deviceType (2), reads as ReadOnly.
ProfileRole profileRole(int index) {
    const Row* row = find(index);
    return row ? row->role : ProfileRole::ReadOnly;
}

// For example, blackLevel (32) gives 128 from its row, while deviceType (2) has no row and gives
// 4294967295.
quint32 maximum(int index) {
    const Row* row = find(index);
    return row ? row->maximum : std::numeric_limits<quint32>::max();
}

bool actsOnce(int index) {
    CommandTable::checkIndex(index);
#define ORBEX_ACTS_ONCE_INDEX(property) ParameterIndex::property,
    // The indices of factoryReset, memocentering, remindcenter, imageadjust and deletcentememo:
    // 11, 42, 43, 44 and 45.
    constexpr int ActOnce[] = {ORBEX_ACTS_ONCE(ORBEX_ACTS_ONCE_INDEX)};
#undef ORBEX_ACTS_ONCE_INDEX
    return std::find(std::begin(ActOnce), std::end(ActOnce), index) != std::end(ActOnce);
}

// Restored rows such as hPos are sent to every device type. Genlock rows such as glkscp are sent
// only where hasGenlock(deviceType) holds. Never and ReadOnly parameters are never sent.
bool restoredOn(int index, quint32 deviceType) {
    const ProfileRole role = profileRole(index);
    return role == ProfileRole::Restored ||
           (role == ProfileRole::Genlock && hasGenlock(deviceType));
}

} // namespace ParameterSettings
