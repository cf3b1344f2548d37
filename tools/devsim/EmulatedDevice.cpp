#include "EmulatedDevice.h"

#include "OrbexParameters.h"

#include <algorithm>
#include <initializer_list>
#include <limits>

namespace {

// Parameter indices by driver property name (P::hPos is 24).
namespace P {
enum : int {
#define ORBEX_INDEX(index, key, code, property, kind, writable, def, event) property = index,
    ORBEX_PARAMETERS(ORBEX_INDEX)
#undef ORBEX_INDEX
};
} // namespace P

constexpr std::array<quint32, CommandTable::ParameterCount> DeclaredDefaults{{
#define ORBEX_DEFAULT(index, key, code, property, kind, writable, def, event) def,
    ORBEX_PARAMETERS(ORBEX_DEFAULT)
#undef ORBEX_DEFAULT
}};

// The framing settings: picture and zoom window position and size. Kept by a
// factory reset, stored and recalled by "M" and "R".
constexpr std::array<int, 8> Framing{P::hPos,  P::vPos,  P::hSiz,  P::vSiz,
                                     P::zhPos, P::zvPos, P::zhSiz, P::zvSiz};

// The picture settings that the picture preset puts back to their defaults.
constexpr std::initializer_list<int> PictureSettings{
    P::hPos,         P::vPos,        P::hSiz,        P::vSiz,       P::zhPos,
    P::zvPos,        P::zhSiz,       P::zvSiz,       P::blackLevel, P::levelofred,
    P::levelofgreen, P::levelofbleu, P::antiflicker, P::oasp,       P::hsmooth};

// Commands that act once and report 0 afterwards.
constexpr std::initializer_list<int> Momentary{P::factoryReset, P::memocentering, P::remindcenter,
                                               P::imageadjust, P::deletcentememo};

bool contains(std::initializer_list<int> list, int index) {
    for (int i : list)
        if (i == index)
            return true;
    return false;
}

// The highest value a writable setting accepts; larger ones are clamped.
quint32 maximum(int index) {
    if (CommandTable::isBoolean(index))
        return 1;
    switch (index) {
    case P::addrdbg:
        return 0xFFFF;
    case P::lockings:
    case P::genlockwanted:
    case P::rgbi:
    case P::chgtgensig:
        return 1;
    case P::formatimage:
    case P::oasp:
    case P::outsignal:
        return 2;
    case P::antiflicker:
    case P::numberexitaim:
        return 7;
    case P::blackLevel:
        return 128;
    case P::alighorgenlock:
        return 127;
    default:
        return 255;
    }
}

// Start values: the declared defaults, centred phases and a measured VGA
// input (31 kHz, 59 Hz, 525 lines, separate syncs).
std::array<quint32, CommandTable::ParameterCount> startValues(quint32 deviceType) {
    std::array<quint32, CommandTable::ParameterCount> v = DeclaredDefaults;
    auto set = [&v](int index, quint32 value) { v[static_cast<std::size_t>(index)] = value; };
    set(P::deviceType, deviceType);
    set(P::freqMeasure, 44928);
    set(P::Ichecksum, 0x1A2B);
    set(P::Kchecksum, 0x3C4D);
    set(P::Schecksum, 0x5E6F);
    set(P::Vchecksum, 0x7081);
    set(P::Fchecksum, 0x92A3);
    set(P::VERUPD, 104);
    set(P::options, 1);
    set(P::lineDuration, 1428);
    set(P::lineSyncDur, 171);
    set(P::frameDur, 525);
    set(P::frameSyncDur, 2);
    set(P::sigPresence, 1);
    set(P::familySig, 3);
    set(P::glkscp, 127);
    set(P::alighorgenlock, 63);
    if (deviceType == 65) {
        // A PAL reference is present on the genlock input.
        set(P::famsignalref, 3);
        set(P::freqhatsignref, 5000);
    }
    return v;
}

} // namespace

EmulatedDevice::EmulatedDevice(quint32 deviceType)
    : m_withGenlock(deviceType == 65), m_values(startValues(deviceType)) {}

quint32 EmulatedDevice::value(int index) const {
    CommandTable::replyKey(index); // refuses an index outside the table
    return m_values[static_cast<std::size_t>(index)];
}

QByteArray EmulatedDevice::replyLine(int index) const {
    return CommandTable::replyKey(index) + QByteArray::number(value(index)) + "\r\n";
}

QByteArray EmulatedDevice::allReplies() const {
    QByteArray out;
    for (int i = 0; i < CommandTable::ParameterCount; ++i)
        out += replyLine(i);
    return out;
}

void EmulatedDevice::resetInput() {
    m_digits.clear();
    m_code.clear();
}

QByteArray EmulatedDevice::receive(const QByteArray& bytes) {
    QByteArray out;
    for (char c : bytes)
        handleChar(c, out);
    return out;
}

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

void EmulatedDevice::handleChar(char c, QByteArray& out) {
    if (!m_code.isEmpty()) {
        // Codes are read greedily: the longest code that the input spells.
        const QByteArray longer = m_code + c;
        if (codeIndex(longer) >= 0 || beginsLongerCode(longer)) {
            m_code = longer;
            if (!beginsLongerCode(m_code))
                runCode(codeIndex(m_code), out);
            return;
        }
        const int shorter = codeIndex(m_code);
        if (shorter >= 0)
            runCode(shorter, out);
        else
            resetInput(); // not a code after all: noise
        handleChar(c, out);
        return;
    }
    if (c >= '0' && c <= '9') {
        m_digits += c;
        return;
    }
    if (c == CommandTable::RefreshRequest.front()) {
        resetInput();
        out += allReplies();
        return;
    }
    const QByteArray single(1, c);
    if (beginsLongerCode(single)) {
        m_code = single;
        return;
    }
    const int index = codeIndex(single);
    if (index >= 0)
        runCode(index, out);
    else
        resetInput(); // noise: whatever was read before it is void
}

void EmulatedDevice::runCode(int index, QByteArray& out) {
    std::optional<quint32> number;
    if (!m_digits.isEmpty()) {
        bool ok = false;
        const qulonglong n = m_digits.toULongLong(&ok);
        // Too many digits saturate; the setting clamps them to its range.
        number = ok && n <= std::numeric_limits<quint32>::max()
                     ? static_cast<quint32>(n)
                     : std::numeric_limits<quint32>::max();
    }
    resetInput();
    execute(index, number, out);
}

void EmulatedDevice::execute(int index, std::optional<quint32> number, QByteArray& out) {
    // A code alone asks for the value; read-only values cannot be set, and in
    // stand-by only the stand-by command itself is obeyed. The answer then
    // tells the unchanged value.
    const bool standBy = m_values[P::STADNBY] != 0;
    if (!number || !CommandTable::isWritable(index) || (standBy && index != P::STADNBY)) {
        out += replyLine(index);
        return;
    }
    applySetting(index, qMin(*number, maximum(index)), out);
}

void EmulatedDevice::applySetting(int index, quint32 v, QByteArray& out) {
    if (contains(Momentary, index)) {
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
    if (index == P::genlockwanted && !m_withGenlock)
        v = 0; // this model has no genlock input
    if (index == P::datadbg)
        m_debugMemory[m_values[P::addrdbg]] = v;
    set(index, v);
    out += replyLine(index);
    switch (index) {
    case P::addrdbg: {
        const auto cell = m_debugMemory.find(v);
        set(P::datadbg, cell == m_debugMemory.end() ? 0 : cell->second);
        out += replyLine(P::datadbg);
        break;
    }
    case P::genlockwanted:
        if (updateGenlockState())
            out += replyLine(P::stategenlock);
        break;
    }
}

void EmulatedDevice::factoryReset(QByteArray& out) {
    const std::array<quint32, CommandTable::ParameterCount> defaults =
        startValues(m_values[P::deviceType]);
    for (int i = 0; i < CommandTable::ParameterCount; ++i) {
        const bool kept = !CommandTable::isWritable(i) || i == P::addrdbg || i == P::datadbg ||
                          i == P::STADNBY ||
                          std::find(Framing.begin(), Framing.end(), i) != Framing.end();
        if (!kept)
            set(i, defaults[static_cast<std::size_t>(i)]);
    }
    updateGenlockState();
    out += allReplies();
    // The device's signal that the settings were reloaded from its EEPROM.
    out += "IE2P\r\n";
}

void EmulatedDevice::picturePreset(QByteArray& out) {
    const std::array<quint32, CommandTable::ParameterCount> defaults =
        startValues(m_values[P::deviceType]);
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
