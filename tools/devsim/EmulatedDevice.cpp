// SPDX-License-Identifier: GPL-3.0-or-later
#include "EmulatedDevice.h"

#include "DeviceModels.h"
#include "DeviceSettings.h"
#include "ParameterSettings.h"

#include <cstdio>

using namespace DeviceSettings;

EmulatedDevice::EmulatedDevice(quint32 deviceType)
    : m_withGenlock(DeviceModels::hasGenlock(deviceType)), m_values(startValues(deviceType)) {}

quint32 EmulatedDevice::value(int index) const {
    // The index is checked by CommandTable before it is used to read the array.
    CommandTable::checkIndex(index);
    return m_values[static_cast<std::size_t>(index)];
}

namespace {

// A reply line added to `out` in place: a refresh sends every parameter's.
void appendReply(QByteArray& out, int index, quint32 value) {
    char digits[16];
    // A 32-bit value has at most 10 digits, so 16 characters hold it with its terminator;
    // lineDuration 1428, for instance, becomes its reply key followed by "1428\r\n".
    const int length = std::snprintf(digits, sizeof digits, "%u", unsigned(value));
    out.append(CommandTable::replyKey(index)).append(digits, length).append("\r\n");
}

} // namespace

QByteArray EmulatedDevice::replyLine(int index) const {
    QByteArray line;
    appendReply(line, index, value(index));
    return line;
}

QByteArray EmulatedDevice::allReplies() const {
    QByteArray out;
    out.reserve(CommandTable::ParameterCount * 16);
    for (int i = 0; i < CommandTable::ParameterCount; ++i)
        appendReply(out, i, value(i));
    return out;
}

void EmulatedDevice::resetInput() {
    m_reader.reset();
}

QByteArray EmulatedDevice::receive(const QByteArray& bytes) {
    QByteArray out;
    std::vector<CommandReader::Command> commands;
    // Bytes go to the reader one at a time, and each command they complete is answered at once, in
    // order. A command split over two calls stays in m_reader until its end comes. The list is
    // cleared after each byte so no command runs twice.
    for (char c : bytes) {
        m_reader.read(c, commands);
        for (const CommandReader::Command& command : commands) {
            if (command.index == CommandReader::Refresh)
                out += allReplies();
            else
                execute(command.index, command.value, out);
        }
        commands.clear();
    }
    return out;
}

void EmulatedDevice::execute(int index, std::optional<quint32> number, QByteArray& out) {
    // A code alone asks for the value; read-only values cannot be set, and in
    // stand-by only the stand-by command itself is obeyed. The answer then
    // tells the unchanged value.
    const bool standBy = m_values[P::STADNBY] != 0;
    // In stand-by, a host setting hPos gets back hPos's current value, unchanged, as if it had
    // only asked.
    if (!number || !CommandTable::isWritable(index) || (standBy && index != P::STADNBY)) {
        out += replyLine(index);
        return;
    }
    // Values above the maximum are cut down, not refused: with a maximum of 255, a sent 300 stores
    // 255.
    applySetting(index, qMin(*number, ParameterSettings::maximum(index)), out);
}

QByteArray EmulatedDevice::frontPanel(int index, quint32 value) {
    QByteArray out;
    // Unlike execute(), neither the writable check nor the stand-by rule applies here.
    applySetting(index, qMin(value, ParameterSettings::maximum(index)), out);
    return out;
}

void EmulatedDevice::applySetting(int index, quint32 v, QByteArray& out) {
    // The one-shot commands act only on a non-zero value and are never stored; the reply tells the
    // value they already hold. A factory reset returns early because allReplies() already holds
    // their line.
    if (ParameterSettings::actsOnce(index)) {
        if (v != 0) {
            switch (index) {
            case P::factoryReset:
                factoryReset(out);
                return;
            case P::imageadjust:
                picturePreset(out);
                break;
            case P::memocentering:
                storeFraming();
                break;
            case P::remindcenter:
                recallFraming(out);
                break;
            case P::deletcentememo:
                m_storedFraming.reset();
                break;
            }
        }
        out += replyLine(index);
        return;
    }
    // The reply then reports 0, so the host learns the request was not taken.
    if (index == P::genlockwanted && !m_withGenlock)
        v = 0; // this model has no genlock input
    // The write lands at the address the debug pointer holds now, before datadbg itself is set.
    if (index == P::datadbg)
        m_debugMemory[m_values[P::addrdbg]] = v;
    set(index, v);
    out += replyLine(index);
    switch (index) {
    // Moving the pointer reads the cell back into datadbg; an address never written reads 0, and
    // its reply line follows the pointer's.
    case P::addrdbg: {
        const auto cell = m_debugMemory.find(v);
        set(P::datadbg, cell == m_debugMemory.end() ? 0 : cell->second);
        out += replyLine(P::datadbg);
        break;
    }
    case P::genlockwanted:
        // The state's line is sent only when it really changed.
        if (updateGenlockState())
            out += replyLine(P::stategenlock);
        break;
    }
}

void EmulatedDevice::factoryReset(QByteArray& out) {
    const Values defaults = startValues(m_values[P::deviceType]);
    for (int i = 0; i < CommandTable::ParameterCount; ++i) {
        // Kept are the read-only values (type, measurements, checksums), the debug pointer and
        // data, stand-by and the framing; everything else goes back to its start value.
        const bool kept = !CommandTable::isWritable(i) || i == P::addrdbg || i == P::datadbg ||
                          i == P::STADNBY || contains(Framing, i);
        if (!kept)
            set(i, defaults[static_cast<std::size_t>(i)]);
    }
    // genlockwanted may have just been reset, so the state is recomputed before allReplies()
    // reports it.
    updateGenlockState();
    out += allReplies();
    // The device's signal that the settings were reloaded from its EEPROM.
    out += "IE2P\r\n";
}

void EmulatedDevice::picturePreset(QByteArray& out) {
    // The defaults come from the current type, so the start values of the genlock model are used
    // on that model.
    const Values defaults = startValues(m_values[P::deviceType]);
    for (int i : PictureSettings) {
        set(i, defaults[static_cast<std::size_t>(i)]);
        out += replyLine(i);
    }
}

void EmulatedDevice::storeFraming() {
    std::array<quint32, 8> framing{};
    for (std::size_t i = 0; i < Framing.size(); ++i)
        framing[i] = m_values[static_cast<std::size_t>(Framing[i])];
    m_storedFraming = framing;
}

void EmulatedDevice::recallFraming(QByteArray& out) {
    // With nothing stored (never stored, or erased) no setting changes and no lines are added; the
    // caller still sends the command's own reply.
    if (!m_storedFraming)
        return;
    for (std::size_t i = 0; i < Framing.size(); ++i) {
        set(Framing[i], (*m_storedFraming)[i]);
        out += replyLine(Framing[i]);
    }
}

bool EmulatedDevice::updateGenlockState() {
    // Locked when genlock is wanted and a reference is present.
    const quint32 state = m_values[P::genlockwanted] == 1 && m_values[P::famsignalref] >= 2 ? 1 : 0;
    if (state == m_values[P::stategenlock])
        return false;
    set(P::stategenlock, state);
    return true;
}
