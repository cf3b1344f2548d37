// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ServiceOptions.h"

#include <QObject>

class AuditLog;
class ClientHub;
class SocketFace;
class UnitRegistry;

// The running service: the units of the configuration, their clients on the
// socket faces, the audit. reload() reads the configuration again.
class Service : public QObject {
    Q_OBJECT
public:
    explicit Service(ServiceOptions options, QObject* parent = nullptr);
    ~Service() override;

    // Reads the configuration, starts its good units and listens; false
    // (with a message on standard error) when no socket could be opened.
    bool start();
    void reload();
    // Closes every client and line and removes the socket.
    void stop();

    UnitRegistry& registry() { return *m_registry; }

private:
    // Applies the file's settings and units; reports its malformed lines.
    void configure();

    ServiceOptions m_options;
    UnitRegistry* m_registry;
    AuditLog* m_audit;
    ClientHub* m_hub;
    SocketFace* m_face;
};
