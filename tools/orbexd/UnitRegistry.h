// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ServiceConfig.h"

#include <QObject>
#include <QString>
#include <map>
#include <memory>
#include <vector>

class Unit;

// The service's units by name. A new configuration starts the units added,
// closes the units removed (and those whose line changed, which start anew)
// and leaves every other unit and its line untouched.
class UnitRegistry : public QObject {
    Q_OBJECT
public:
    explicit UnitRegistry(QObject* parent = nullptr);
    ~UnitRegistry() override;

    void apply(const QList<UnitConfig>& units);
    // Closes every unit's line.
    void clear();

    Unit* unit(const QString& name) const;
    std::vector<Unit*> units() const;

signals:
    void unitAdded(Unit* unit);
    // Right before the unit is deleted.
    void unitRemoving(Unit* unit);

private:
    void remove(const QString& name);

    std::map<QString, std::unique_ptr<Unit>> m_units;
};
