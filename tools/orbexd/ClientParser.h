// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "CommandReader.h"

#include <QByteArray>
#include <QString>
#include <vector>

// Reads a client's bytes as the service does: first the hello line
// ("UNIT NAME" or "UNIT NAME monitor", ended by LF or CR LF), then the
// device's own protocol, cut into whole commands with the device's reader.
// Bytes that make no command are raw console text; blanks and line ends
// alone between commands are dropped. A command begun stays held until its
// last byte arrives, so a client that goes away mid-command leaves nothing.
class ClientParser {
public:
    // A hello line, or a run of raw text without a line end, longer than
    // this ends the session.
    static constexpr qsizetype MaxHelloLength = 80;
    static constexpr qsizetype MaxRawLineLength = 512;

    struct Event {
        enum class Kind { Hello, BadHello, Command, Raw, Overlong };
        Kind kind = Kind::BadHello;
        QString unit;                     // Hello
        bool monitor = false;             // Hello
        CommandReader::Command command{}; // Command
        QByteArray raw;                   // Raw
    };

    // The events the bytes complete, in their order. After BadHello or
    // Overlong the parser reads nothing more.
    std::vector<Event> feed(const QByteArray& bytes);

private:
    void readHello(char c, std::vector<Event>& events);
    void readCommandByte(char c, std::vector<Event>& events);
    void addRaw(const QByteArray& bytes, std::vector<Event>& events);
    void flushRaw(std::vector<Event>& events);

    bool m_greeted = false;
    bool m_stopped = false;
    QByteArray m_hello;
    CommandReader m_reader;
    QByteArray m_held;       // bytes read since the last command ended
    QByteArray m_raw;        // raw text not yet handed out
    qsizetype m_rawLine = 0; // raw bytes since the last line end
};
