// SPDX-License-Identifier: GPL-3.0-or-later
#include "ClientParser.h"

#include "CommandTable.h"
#include "ServiceConfig.h"

#include <algorithm>

namespace {

QByteArray codeOf(const CommandReader::Command& command) {
    return command.index == CommandReader::Refresh ? CommandTable::RefreshRequest
                                                   : CommandTable::commandCode(command.index);
}

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

ClientParser::Event eventOf(ClientParser::Event::Kind kind) {
    ClientParser::Event event;
    event.kind = kind;
    return event;
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

} // namespace

std::vector<ClientParser::Event> ClientParser::feed(const QByteArray& bytes) {
    std::vector<Event> events;
    for (const char c : bytes) {
        if (m_stopped)
            break;
        // Checked per byte, so bytes after the hello's LF in the same read are already read as
        // commands.
        if (m_greeted)
            readCommandByte(c, events);
        else
            readHello(c, events);
    }
    // Raw text is handed out at the end of every feed, except for any tail the reader still holds
    // as the possible start of a command.
    if (!m_stopped && m_greeted) {
        // What the reader does not hold is no command: raw text, handed out now.
        const qsizetype pending = m_reader.pendingSize();
        addRaw(m_held.left(m_held.size() - pending), events);
        m_held = m_held.right(pending);
        flushRaw(events);
    }
    return events;
}

void ClientParser::readHello(char c, std::vector<Event>& events) {
    if (c != '\n') {
        m_hello += c;
        // A hello longer than MaxHelloLength (80 bytes) without an LF is refused before the rest
        // of it arrives.
        if (m_hello.size() > MaxHelloLength) {
            m_stopped = true;
            events.push_back(eventOf(Event::Kind::BadHello));
        }
        return;
    }
    if (m_hello.endsWith('\r'))
        m_hello.chop(1);
    // Split on single spaces, so a doubled space gives an empty word that fails the word count or
    // the name check. "UNIT NAME monitor" is a monitor hello; any other third word is refused.
    const QList<QByteArray> words = m_hello.split(' ');
    const bool monitor = words.size() == 3 && words[2] == "monitor";
    const QString unit = words.size() >= 2 ? QString::fromLatin1(words[1]) : QString();
    if (words.first() != "UNIT" || (words.size() != 2 && !monitor) || !isUnitName(unit)) {
        m_stopped = true;
        events.push_back(eventOf(Event::Kind::BadHello));
        return;
    }
    m_greeted = true;
    Event greeting = eventOf(Event::Kind::Hello);
    greeting.unit = unit;
    greeting.monitor = monitor;
    events.push_back(greeting);
}

void ClientParser::readCommandByte(char c, std::vector<Event>& events) {
    m_held += c;
    // A run of digits keeps its last ones only, as the device's reader does:
    // the same bytes are then raw text however they arrive.
    if (isDigit(c) && m_held.size() > CommandReader::MaxDigits &&
        std::all_of(m_held.cend() - CommandReader::MaxDigits - 1, m_held.cend(), isDigit))
        m_held.remove(m_held.size() - CommandReader::MaxDigits - 1, 1);
    std::vector<CommandReader::Command> done;
    m_reader.read(c, done);
    if (done.empty())
        return;
    // The bytes read, but for the start of a next command the reader holds:
    // raw text, the commands (each its code after its digits), and the byte
    // that ended the last code when it belongs to no command.
    const qsizetype pending = m_reader.pendingSize();
    const QByteArray read = m_held.left(m_held.size() - pending);
    m_held = m_held.right(pending);
    qsizetype end = read.size();
    QByteArray after;
    // If the held bytes do not end with the last command's code, the last byte is what ended that
    // code. It is kept aside as raw text that follows the commands.
    if (!read.endsWith(codeOf(done.back()))) {
        after = read.right(1);
        --end;
    }
    // Walks back from the end: each command takes off its code, and each valued command also takes
    // off the digits just before it. Whatever is left at the front is raw text that came before
    // the first command.
    for (auto command = done.rbegin(); command != done.rend(); ++command) {
        end -= codeOf(*command).size();
        if (command->value)
            while (end > 0 && isDigit(read[end - 1]))
                --end;
    }
    // Raw text before the commands is flushed first, so events keep the order of the bytes. If
    // that raw text overflowed the line limit, the commands are not handed out.
    addRaw(read.left(end), events);
    flushRaw(events);
    if (m_stopped)
        return;
    for (const CommandReader::Command& command : done) {
        Event event = eventOf(Event::Kind::Command);
        event.command = command;
        events.push_back(event);
    }
    addRaw(after, events);
}

void ClientParser::addRaw(const QByteArray& bytes, std::vector<Event>& events) {
    for (const char c : bytes) {
        m_raw += c;
        m_rawLine = c == '\r' || c == '\n' ? 0 : m_rawLine + 1;
        // The count is reset only by CR or LF, not by a flush or by a command between raw runs. A
        // line of raw text split by commands is therefore measured as one line.
        if (m_rawLine > MaxRawLineLength) {
            m_stopped = true;
            m_raw.clear();
            events.push_back(eventOf(Event::Kind::Overlong));
            return;
        }
    }
}

void ClientParser::flushRaw(std::vector<Event>& events) {
    if (m_stopped)
        return;
    // A run of blanks and line ends alone, or nothing at all, makes no event; the run is cleared
    // either way.
    const bool blank = std::all_of(m_raw.cbegin(), m_raw.cend(), isBlank);
    if (!blank) {
        Event event = eventOf(Event::Kind::Raw);
        event.raw = m_raw;
        events.push_back(event);
    }
    m_raw.clear();
}
