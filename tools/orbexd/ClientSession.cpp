// SPDX-License-Identifier: GPL-3.0-or-later
#include "ClientSession.h"

#include "AuditLog.h"
#include "ClientHub.h"
#include "CommandTable.h"
#include "Unit.h"

#include <QIODevice>
#include <QTimer>
#include <cstdio>

namespace {
// A refusal is sent before the line closes; a client that does not take it
// within this time is closed anyway.
constexpr int FlushMs = 1000;
} // namespace

ClientSession::ClientSession(QIODevice* socket, QString clientName, bool mayWrite, ClientHub& hub)
    : m_socket(socket), m_clientName(std::move(clientName)), m_mayWrite(mayWrite), m_hub(hub) {
    // The session takes ownership of the socket, so the socket is deleted with the session.
    socket->setParent(this);
    connect(socket, &QIODevice::readyRead, this, &ClientSession::readClient);
    connect(socket, &QIODevice::readChannelFinished, this, &ClientSession::close);
    // readyRead fires only for data that arrives later, so bytes already buffered are read on the
    // next pass of the event loop.
    if (socket->bytesAvailable() > 0)
        QTimer::singleShot(0, this, &ClientSession::readClient);
}

void ClientSession::close() {
    // A second call does nothing, so the hub gets closed once from this path.
    if (std::exchange(m_closed, true))
        return;
    // Clearing the unit first stops admit from counting this client before the hub removes it.
    m_unit = nullptr;
    emit closed(this);
}

void ClientSession::readClient() {
    if (m_closed)
        return;
    for (const ClientParser::Event& event : m_parser.feed(m_socket->readAll())) {
        handle(event);
        // Handling stops as soon as an event closes the session; the events left in this batch are
        // dropped.
        if (m_closed)
            return;
    }
}

void ClientSession::handle(const ClientParser::Event& event) {
    switch (event.kind) {
    case ClientParser::Event::Kind::Hello:
        hello(event.unit, event.monitor);
        break;
    case ClientParser::Event::Kind::BadHello:
        refuse("bad hello");
        break;
    case ClientParser::Event::Kind::Command:
        command(event.command);
        break;
    case ClientParser::Event::Kind::Raw:
        raw(event.raw);
        break;
    case ClientParser::Event::Kind::Overlong:
        close();
        break;
    }
}

void ClientSession::hello(const QString& unitName, bool monitor) {
    QByteArray refusal;
    Unit* unit = m_hub.admit(unitName, refusal);
    if (!unit) {
        refuse(refusal);
        return;
    }
    m_unit = unit;
    // A monitor hello can only take write permission away; it never grants it.
    m_mayWrite = m_mayWrite && !monitor;
    connect(unit, &Unit::lineReceived, this, &ClientSession::sendLine);
    connect(unit, &Unit::stateChanged, this, [this] {
        // The connection outlives close, so the unit pointer is checked before each state line.
        if (m_unit)
            sendLine(m_unit->stateLine());
    });
    connect(unit, &QObject::destroyed, this, &ClientSession::close);
    sendLine("OK");
    sendLine(unit->stateLine());
}

void ClientSession::command(const CommandReader::Command& command) {
    if (!m_unit)
        return;
    if (command.index == CommandReader::Refresh) {
        send(m_unit->refreshFromCopy());
        return;
    }
    // Refresh and pure queries are answered from the unit's copy and never reach the device. A
    // read-only client may still use them.
    if (!command.value || !CommandTable::isWritable(command.index)) {
        // A code alone, or a value for a read-only setting: the unit would
        // answer with the value it has.
        send(m_unit->answerFromCopy(command.index));
        return;
    }
    if (!m_mayWrite) {
        sendLine("!RO");
        return;
    }
    // The audit wait starts right after the write reaches the unit, so the log records as
    // confirmed the first report of this index within ConfirmMs.
    m_unit->write(command.index, *command.value);
    m_hub.audit().writeSent(m_clientName, *m_unit, command.index, *command.value);
}

void ClientSession::raw(const QByteArray& text) {
    if (!m_unit)
        return;
    if (!m_mayWrite) {
        sendLine("!RO");
        return;
    }
    m_unit->sendRaw(text);
    m_hub.audit().rawSent(m_clientName, *m_unit, text);
}

void ClientSession::refuse(const QByteArray& reason) {
    // Sent before the closed check because send itself does nothing once the session is closed.
    sendLine("!ERR " + reason);
    if (m_closed)
        return;
    m_closed = true;
    m_unit = nullptr;
    const auto finish = [this] { emit closed(this); };
    // Marked closed at once, so no further event is handled and the unit no longer counts this
    // client. The hub's closed signal waits until the refusal has left the socket, or until
    // FlushMs (1000 ms) has passed.
    if (m_socket->bytesToWrite() == 0) {
        finish();
        return;
    }
    connect(m_socket, &QIODevice::bytesWritten, this, [this, finish] {
        if (m_socket->bytesToWrite() == 0)
            finish();
    });
    QTimer::singleShot(FlushMs, this, finish);
}

void ClientSession::send(const QByteArray& bytes) {
    if (m_closed || bytes.isEmpty())
        return;
    m_socket->write(bytes);
    // Up to MaxQueuedBytes, 262144 bytes, may wait unread. One more byte past that logs the client
    // by name and closes the session.
    if (m_socket->bytesToWrite() <= MaxQueuedBytes)
        return;
    // It reads nothing: never an unbounded queue.
    std::fprintf(stderr, "orbexd: %s\n",
                 qPrintable(tr("%1 dropped: it reads nothing and more than %2 bytes wait for it")
                                .arg(m_clientName)
                                .arg(MaxQueuedBytes)));
    close();
}
