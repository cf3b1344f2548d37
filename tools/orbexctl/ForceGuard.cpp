// SPDX-License-Identifier: GPL-3.0-or-later
#include "ForceGuard.h"

#include "CommandTable.h"
#include "ExitStatus.h"
#include "OrbexSettings.h"
#include "ParameterIndex.h"
#include "ParameterSettings.h"

#include <algorithm>

namespace {

// What each setting that a restore never sends does to the device.
struct GuardedSetting {
    int index;
    const char* does;
};
// One row per setting whose profile role is Never. The text completes a sentence after the
// parameter's name in requireForce's message.
constexpr GuardedSetting Guarded[] = {
    {ParameterIndex::addrdbg, "moves the debug pointer to another memory cell"},
    {ParameterIndex::datadbg, "writes the device's memory cell at the debug pointer"},
    {ParameterIndex::factoryReset, "returns every setting of the device to its factory value"},
    {ParameterIndex::lockings, "locks or unlocks the device's front panel"},
    {ParameterIndex::freeze, "freezes or releases the output picture"},
    {ParameterIndex::memocentering, "stores the framing over the one in the device's memory"},
    {ParameterIndex::remindcenter, "replaces the framing with the stored one"},
    {ParameterIndex::imageadjust, "applies the factory picture preset"},
    {ParameterIndex::deletcentememo, "erases the stored framing"},
    {ParameterIndex::STADNBY, "switches the device to stand-by or back"},
};

// One row for each setting that the settings table marks Never.
#define ORBEX_COUNT_NEVER(property, maximum, profile)                                              \
    +(ParameterSettings::ProfileRole::profile == ParameterSettings::ProfileRole::Never ? 1 : 0)
// Each Never row of ORBEX_SETTINGS adds "+1" after the 0, so adding or removing a Never setting
// without a matching row here stops the build. Only the count is checked, not which indexes are
// listed.
static_assert(std::size(Guarded) == 0 ORBEX_SETTINGS(ORBEX_COUNT_NEVER));
#undef ORBEX_COUNT_NEVER

} // namespace

// Returns at once for every setting whose role is not Never. A Never setting is always refused
// here, so the caller skips this call when --force is given.
void requireForce(int index) {
    if (ParameterSettings::profileRole(index) != ParameterSettings::ProfileRole::Never)
        return;
    const auto row = std::find_if(std::begin(Guarded), std::end(Guarded),
                                  [index](const GuardedSetting& g) { return g.index == index; });
    // Checked only in debug builds; the row lookup relies on Guarded listing this index.
    Q_ASSERT(row != std::end(Guarded));
    // The message reads "NAME does this; give --force to send it", and throwing UsageError gives
    // exit status 2.
    throw UsageError(QStringLiteral("%1 %2; give --force to send it")
                         .arg(CommandTable::propertyName(index), QLatin1String(row->does)));
}
