// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>
#include <vector>

class AuditLog;
class ClientSession;
class QIODevice;
class Unit;
class UnitRegistry;

// The clients of every face: admits each to its unit within the limit of
// clients per unit, and keeps them until they go.
class ClientHub : public QObject {
    Q_OBJECT
public:
    ClientHub(UnitRegistry& registry, AuditLog& audit, QObject* parent = nullptr);

    void setMaxClients(int perUnit) { m_maxClients = perUnit; }
    AuditLog& audit() { return m_audit; }

    // A new client on the socket, which the session takes over.
    void addClient(QIODevice* socket, const QString& clientName, bool mayWrite);
    // The unit named, or null with the refusal ("no such unit", "too many
    // clients") in `refusal`.
    Unit* admit(const QString& unitName, QByteArray& refusal) const;
    void closeAll();

private:
    UnitRegistry& m_registry;
    AuditLog& m_audit;
    int m_maxClients = 16;
    std::vector<ClientSession*> m_sessions;
};
