// SPDX-License-Identifier: GPL-3.0-or-later
#include "CommandReader.h"

#include "CommandTable.h"

#include <limits>

namespace {

// The index whose command code is exactly `text`, or -1.
int codeIndex(const QByteArray& text) {
    for (int i = 0; i < CommandTable::ParameterCount; ++i)
        if (CommandTable::commandCode(i) == text)
            return i;
    return -1;
}

// Whether some command code is longer than `text` and begins with it.
bool beginsLongerCode(const QByteArray& text) {
    for (int i = 0; i < CommandTable::ParameterCount; ++i) {
        const QByteArray code = CommandTable::commandCode(i);
        if (code.size() > text.size() && code.startsWith(text))
            return true;
    }
    return false;
}

} // namespace

void CommandReader::reset() {
    m_digits.clear();
    m_code.clear();
}

void CommandReader::read(char c, std::vector<Command>& done) {
    if (!m_code.isEmpty()) {
        const QByteArray longer = m_code + c;
        if (codeIndex(longer) >= 0 || beginsLongerCode(longer)) {
            m_code = longer;
            if (!beginsLongerCode(m_code))
                runCode(codeIndex(m_code), done);
            return;
        }
        const int shorter = codeIndex(m_code);
        if (shorter >= 0)
            runCode(shorter, done);
        else
            reset(); // not a code after all: noise
        read(c, done);
        return;
    }
    if (c >= '0' && c <= '9') {
        // A run of digits longer than any value keeps its last digits only.
        if (m_digits.size() == MaxDigits)
            m_digits.remove(0, 1);
        m_digits += c;
        return;
    }
    if (c == CommandTable::RefreshRequest.front()) {
        reset();
        done.push_back({Refresh, std::nullopt});
        return;
    }
    const QByteArray single(1, c);
    if (beginsLongerCode(single)) {
        m_code = single;
        return;
    }
    const int index = codeIndex(single);
    if (index >= 0)
        runCode(index, done);
    else
        reset(); // noise: whatever was read before it is void
}

void CommandReader::runCode(int index, std::vector<Command>& done) {
    std::optional<quint32> number;
    if (!m_digits.isEmpty()) {
        bool ok = false;
        const qulonglong n = m_digits.toULongLong(&ok);
        // Too many digits saturate; the setting clamps them to its range.
        number = ok && n <= std::numeric_limits<quint32>::max()
                     ? static_cast<quint32>(n)
                     : std::numeric_limits<quint32>::max();
    }
    reset();
    done.push_back({index, number});
}

std::vector<CommandReader::Command> CommandReader::commandsIn(const QByteArray& text) {
    CommandReader reader;
    std::vector<Command> commands;
    for (char c : text)
        reader.read(c, commands);
    return commands;
}
