// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "PortMap.h"

#include <QString>
#include <optional>

// What device path a port name stands for: "comN" and "\\.\comN" resolve to
// $ORBEX_COMN when set, else to the device that the port map gives comN, else
// to /dev/ttyS{N-1}; any other name (one that begins with "/") is a path.
// The map is handed in: nothing here reads a file.
class PortResolver {
public:
    explicit PortResolver(PortMap map = PortMap(QString())) : m_map(std::move(map)) {}

    const PortMap& map() const { return m_map; }
    void setMap(PortMap map) { m_map = std::move(map); }

    QString path(const QString& name) const;

    // N of "comN" or "\\.\comN"; none for a path.
    static std::optional<qint64> comNumber(const QString& name);
    // $ORBEX_COMN; empty when unset.
    static QString environmentPath(qint64 number);

private:
    PortMap m_map;
};
