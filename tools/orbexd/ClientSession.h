// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ClientParser.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>

class ClientHub;
class QIODevice;
class Unit;

// One client on its own line (a Unix or loopback TCP socket): its hello,
// then the device's protocol answered as the unit would, from the unit's
// copy where the copy knows the answer. A monitor's writes and raw text are
// refused with "!RO" and reach nothing. The socket is the session's child.
class ClientSession : public QObject {
    Q_OBJECT
public:
    // Output not yet taken by a client that reads nothing: past this the
    // client is dropped.
    static constexpr qint64 MaxQueuedBytes = 256 * 1024;

    ClientSession(QIODevice* socket, QString clientName, bool mayWrite, ClientHub& hub);

    QString clientName() const { return m_clientName; }
    const Unit* unit() const { return m_unit; }

    // Ends the session at once; the session is deleted later.
    void close();

signals:
    void closed(ClientSession* session);

private:
    void readClient();
    void handle(const ClientParser::Event& event);
    void hello(const QString& unitName, bool monitor);
    void command(const CommandReader::Command& command);
    void raw(const QByteArray& text);
    void refuse(const QByteArray& reason);
    void send(const QByteArray& bytes);
    void sendLine(const QByteArray& line) { send(line + "\r\n"); }

    QIODevice* m_socket;
    QString m_clientName;
    bool m_mayWrite;
    ClientHub& m_hub;
    ClientParser m_parser;
    QPointer<Unit> m_unit;
    bool m_closed = false;
};
