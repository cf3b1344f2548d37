// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QtGlobal>
#include <optional>
#include <vector>

// Reads the host's bytes as the device does: a decimal value followed by a
// command code, a code alone, or the refresh request "#". Codes are read
// greedily (the longest code the input spells); any other byte is line noise
// that voids what was read before it. The emulator plays the device with it,
// and orbexctl finds with it which commands a raw text holds.
class CommandReader {
public:
    // The index given for the refresh request.
    static constexpr int Refresh = -1;
    // Digits kept before a code: twice the ten of the largest value. A
    // longer run keeps its last digits only.
    static constexpr qsizetype MaxDigits = 20;

    struct Command {
        int index;                    // a parameter index, or Refresh
        std::optional<quint32> value; // none: the code alone, which asks for the value
    };

    // Reads one byte; appends the commands it completes to `done` (none, or a
    // code the byte ended followed by the byte's own command).
    void read(char c, std::vector<Command>& done);
    // Forgets a command begun (the device was switched off meanwhile).
    void reset();
    // How many of the last bytes read are held toward a command not complete
    // yet (a run of digits by its last MaxDigits only).
    qsizetype pendingSize() const { return m_digits.size() + m_code.size(); }

    // The commands of `text` read from a fresh start. What is left begun at
    // the end is no command yet: no code is the start of a longer one, so a
    // complete code always ends a command at once.
    static std::vector<Command> commandsIn(const QByteArray& text);

private:
    void runCode(int index, std::vector<Command>& done);

    QByteArray m_digits;
    QByteArray m_code;
};
