// SPDX-License-Identifier: GPL-3.0-or-later
#include "UnitRegistry.h"

#include "Unit.h"

#include <QSet>

UnitRegistry::UnitRegistry(QObject* parent) : QObject(parent) {}

UnitRegistry::~UnitRegistry() = default;

// Units whose name and line are both unchanged are kept as they are. Every other present unit is
// removed, and then each config not kept gets a new Unit. So a unit whose line changed sends
// unitRemoving before its replacement sends unitAdded.
void UnitRegistry::apply(const QList<UnitConfig>& units) {
    QSet<QString> kept;
    for (const UnitConfig& config : units)
        if (const Unit* old = unit(config.name); old && old->config().line == config.line)
            kept.insert(config.name);
    // The names are gathered first because remove erases from m_units, which would break a loop
    // still running over the map.
    std::vector<QString> gone;
    for (const auto& [name, unit] : m_units)
        if (!kept.contains(name))
            gone.push_back(name);
    for (const QString& name : gone)
        remove(name);
    // Removal has to come before this loop, because emplace never replaces a key that is already
    // in the map.
    for (const UnitConfig& config : units) {
        if (kept.contains(config.name))
            continue;
        auto added = std::make_unique<Unit>(config);
        Unit* raw = added.get();
        m_units.emplace(config.name, std::move(added));
        emit unitAdded(raw);
    }
}

// Each pass removes the first entry by name, so units go in name order, each with its own
// unitRemoving signal.
void UnitRegistry::clear() {
    while (!m_units.empty())
        remove(m_units.begin()->first);
}

// An unknown name does nothing. The signal goes out while the Unit still exists, and erasing the
// unique_ptr then deletes it.
void UnitRegistry::remove(const QString& name) {
    const auto found = m_units.find(name);
    if (found == m_units.end())
        return;
    emit unitRemoving(found->second.get());
    m_units.erase(found);
}

Unit* UnitRegistry::unit(const QString& name) const {
    const auto found = m_units.find(name);
    return found == m_units.end() ? nullptr : found->second.get();
}

// The pointers come in the map's name order and stay owned by the registry.
std::vector<Unit*> UnitRegistry::units() const {
    std::vector<Unit*> all;
    for (const auto& [name, unit] : m_units)
        all.push_back(unit.get());
    return all;
}
