// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "CommandReader.h"
#include "CommandTable.h"

#include <QByteArray>
#include <QtGlobal>
#include <array>
#include <map>
#include <optional>

// The scan converter as the emulator plays it. Bytes from the host go in,
// reply lines (CR LF ended) come out. The bytes are read by CommandReader.
class EmulatedDevice {
public:
    // deviceType: 64 (no genlock) or 65 (with genlock).
    explicit EmulatedDevice(quint32 deviceType);

    // Handles the received bytes; returns what the device answers.
    QByteArray receive(const QByteArray& bytes);
    // A change made on the front panel: the setting takes `value` (clamped to
    // its range), as if the host had sent it, in stand-by too; returns the
    // reply lines the unit sends unasked.
    QByteArray frontPanel(int index, quint32 value);
    // Forgets a command cut short (the device was switched off meanwhile).
    void resetInput();

    quint32 value(int index) const;
    // The reply line of a parameter with its current value, CR LF included.
    QByteArray replyLine(int index) const;
    // Every parameter's reply line, in index order: the answer to "#".
    QByteArray allReplies() const;

private:
    void execute(int index, std::optional<quint32> value, QByteArray& out);
    void applySetting(int index, quint32 value, QByteArray& out);
    void factoryReset(QByteArray& out);
    void picturePreset(QByteArray& out);
    void storeFraming();
    void recallFraming(QByteArray& out);
    // Recomputes the genlock state; true when it changed.
    bool updateGenlockState();
    void set(int index, quint32 value) { m_values[static_cast<std::size_t>(index)] = value; }

    bool m_withGenlock;
    std::array<quint32, CommandTable::ParameterCount> m_values{};
    // Framing stored by "M" and recalled by "R"; none after an erase.
    std::optional<std::array<quint32, 8>> m_storedFraming;
    // Memory behind the debug pointer, one byte per address.
    std::map<quint32, quint32> m_debugMemory;
    // What the host wrote so far, read as the device reads it.
    CommandReader m_reader;
};
