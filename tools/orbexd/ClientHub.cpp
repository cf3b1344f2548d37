// SPDX-License-Identifier: GPL-3.0-or-later
#include "ClientHub.h"

#include "ClientSession.h"
#include "Unit.h"
#include "UnitRegistry.h"

#include <algorithm>

ClientHub::ClientHub(UnitRegistry& registry, AuditLog& audit, QObject* parent)
    : QObject(parent), m_registry(registry), m_audit(audit) {}

void ClientHub::addClient(QIODevice* socket, const QString& clientName, bool mayWrite) {
    // The hub is the session's parent; m_sessions also lists the session, so admit can count
    // clients per unit.
    auto* session = new ClientSession(socket, clientName, mayWrite, *this);
    session->setParent(this);
    m_sessions.push_back(session);
    connect(session, &ClientSession::closed, this, [this](ClientSession* gone) {
        // Removed from the list at once so admit stops counting it. The object itself is deleted
        // later, after the signal that got here has returned.
        m_sessions.erase(std::remove(m_sessions.begin(), m_sessions.end(), gone), m_sessions.end());
        gone->deleteLater();
    });
}

Unit* ClientHub::admit(const QString& unitName, QByteArray& refusal) const {
    Unit* unit = m_registry.unit(unitName);
    if (!unit) {
        refusal = "no such unit";
        return nullptr;
    }
    // Sessions with no unit are not counted: closed ones, and the one whose hello is being
    // answered. The asking client is therefore never counted against itself.
    const auto clients =
        std::count_if(m_sessions.cbegin(), m_sessions.cend(),
                      [unit](const ClientSession* s) { return s->unit() == unit; });
    // With the default limit of 16, the seventeenth client for one unit is refused.
    if (clients >= m_maxClients) {
        refusal = "too many clients";
        return nullptr;
    }
    return unit;
}

void ClientHub::closeAll() {
    // A copy, because each close emits closed, and the handler for that erases from m_sessions
    // while this loop runs.
    const std::vector<ClientSession*> sessions = m_sessions;
    for (ClientSession* session : sessions)
        session->close();
}
