// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// orbexd's configuration file: a [service] section and one [unit NAME]
// section per unit, "name = value" lines read by NameValue, blank lines and
// "#" comments (also after a value, behind a blank). A malformed line is
// reported as "FILE:LINE: what" and left out: a unit with a bad line is left
// out whole, a bad service setting keeps its default.
struct UnitConfig {
    QString name;
    QString line; // a serial path, tcp://, rfc2217://, or (user's service) comN
    QString description;
    int lineNumber = 0; // of its section header

    bool operator==(const UnitConfig&) const = default;
};

struct ServiceConfig {
    enum class Scope { User, System };

    static constexpr int DefaultMaxClients = 16;
    static int defaultTcpPort(Scope scope) { return scope == Scope::System ? 7412 : 7413; }

    QStringList writers; // user names, and group names with "@" in front
    QString auditLog;    // empty: standard error only
    int maxClients = DefaultMaxClients;
    int tcpPort = 0; // 0: no TCP face
    QList<UnitConfig> units;
    QStringList problems; // "FILE:LINE: what", in the file's order

    // Reads the file; one that cannot be read is a problem, and no units.
    static ServiceConfig read(const QString& fileName, Scope scope);
    // The same from a text, `fileName` only naming it in the problems.
    static ServiceConfig parse(const QString& fileName, const QByteArray& text, Scope scope);
};

// Letters, digits and "-", 1 to 32 characters.
bool isUnitName(const QString& name);
