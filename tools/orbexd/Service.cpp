// SPDX-License-Identifier: GPL-3.0-or-later
#include "Service.h"

#include "AuditLog.h"
#include "ClientHub.h"
#include "SocketFace.h"
#include "UnitRegistry.h"

#include <cstdio>

namespace {

void report(const QString& text) {
    std::fprintf(stderr, "orbexd: %s\n", qPrintable(text));
}

} // namespace

// Members are built in declaration order: the hub takes the registry and the audit by reference,
// and the face takes the hub. All of them are children of this object.
Service::Service(ServiceOptions options, QObject* parent)
    : QObject(parent), m_options(std::move(options)), m_registry(new UnitRegistry(this)),
      m_audit(new AuditLog(this)), m_hub(new ClientHub(*m_registry, *m_audit, this)),
      m_face(new SocketFace(*m_hub, this)) {}

Service::~Service() {
    stop();
}

// The local socket is opened before the configuration is read, so a second instance on the same
// socket fails here without starting any unit; the TCP face is opened by configure().
bool Service::start() {
    QString error;
    if (!m_face->listenLocal(m_options.socketPath(),
                             m_options.scope == ServiceConfig::Scope::System, error)) {
        report(error);
        return false;
    }
    configure();
    return true;
}

// The local socket stays open. The TCP listener is kept when the port is unchanged, because
// listenTcp() keeps a same-port listener.
void Service::reload() {
    report(tr("reading %1 again").arg(m_options.configFile));
    configure();
}

void Service::configure() {
    const ServiceConfig config = ServiceConfig::read(m_options.configFile, m_options.scope);
    for (const QString& problem : config.problems)
        std::fprintf(stderr, "%s\n", qPrintable(problem));
    m_audit->setFile(config.auditLog);
    m_hub->setMaxClients(config.maxClients);
    m_face->setWriters(config.writers);
    QString error;
    // A TCP port that cannot be bound is only reported: the units are still applied.
    if (!m_face->listenTcp(config.tcpPort, error))
        report(error);
    m_registry->apply(config.units);
    QStringList names;
    for (const UnitConfig& unit : config.units)
        names << unit.name;
    report(tr("units: %1").arg(names.isEmpty() ? tr("none") : names.join(QStringLiteral(", "))));
}

// Clients are closed first, then the listeners (which removes the socket file), then the units.
void Service::stop() {
    m_hub->closeAll();
    m_face->close();
    m_registry->clear();
}
