// SPDX-License-Identifier: GPL-3.0-or-later
#include "Telnet.h"

namespace net {

namespace {

constexpr unsigned char Se = 240;
constexpr unsigned char Sb = 250;
constexpr unsigned char Will = 251;
constexpr unsigned char Wont = 252;
constexpr unsigned char Do = 253;
constexpr unsigned char Dont = 254;
constexpr unsigned char Binary = 0;
constexpr unsigned char SuppressGoAhead = 3;

// COM port control: the client's requests; the server answers with the code + 100.
constexpr unsigned char SetBaudrate = 1;
constexpr unsigned char SetDatasize = 2;
constexpr unsigned char SetParity = 3;
constexpr unsigned char SetStopsize = 4;
constexpr unsigned char SetControl = 5;
constexpr unsigned char ServerOffset = 100;

struct SettingName {
    unsigned char code;
    const char* name;
};
constexpr SettingName Settings[] = {
    {SetBaudrate, "baud rate"}, {SetDatasize, "data size"},   {SetParity, "parity"},
    {SetStopsize, "stop size"}, {SetControl, "flow control"},
};
// One bit for each entry of Settings: with five entries, 31 means that every answer arrived.
constexpr unsigned AllAnswered = (1u << std::size(Settings)) - 1;

} // namespace

ComPortSettings ComPortSettings::fromOrdinals(std::uint32_t baud, std::uint8_t dataBits,
                                              std::uint8_t parity, std::uint8_t stopBits) {
    // Ordinals become the codes that are sent: parity 0 becomes 1, stop bits 0, 1 and 2 become 1,
    // 3 and 2, and a stop-bits ordinal past the table becomes 0.
    static constexpr std::uint8_t StopSizes[] = {1, 3, 2};
    return {baud, dataBits, std::uint8_t(parity + 1),
            stopBits < std::size(StopSizes) ? StopSizes[stopBits] : std::uint8_t(0), 1};
}

Telnet::Telnet(const ComPortSettings& wanted) : m_wanted(wanted) {}

bool Telnet::wantedForUs(unsigned char option) {
    return option == Binary || option == SuppressGoAhead || option == ComPortOption;
}

bool Telnet::wantedForHim(unsigned char option) {
    return option == Binary || option == SuppressGoAhead;
}

void Telnet::start() {
    // Each offer marks its option WantYes, so the server's WILL or DO is taken as the answer to it
    // rather than answered again.
    for (const unsigned char option : {ComPortOption, Binary, SuppressGoAhead}) {
        m_options[option].us = Q::WantYes;
        command(Will, option);
    }
    for (const unsigned char option : {Binary, SuppressGoAhead}) {
        m_options[option].him = Q::WantYes;
        command(Do, option);
    }
}

void Telnet::command(unsigned char verb, unsigned char option) {
    m_output += char(Iac);
    m_output += char(verb);
    m_output += char(option);
}

void Telnet::send(const char* bytes, std::size_t count) {
    // Data is escaped here: a byte equal to Iac is doubled, and unless our binary mode is Yes a CR
    // gets a NUL after it, so "A\r" goes out as "A\r\0".
    const bool binary = m_options[Binary].us == Q::Yes;
    for (std::size_t i = 0; i < count; ++i) {
        m_output += bytes[i];
        if (static_cast<unsigned char>(bytes[i]) == Iac)
            m_output += char(Iac);
        else if (bytes[i] == '\r' && !binary)
            m_output += '\0'; // a bare CR, as RFC 854 writes it
    }
}

void Telnet::receive(const char* bytes, std::size_t count, std::string& data) {
    // Once m_misbehaviour is set the loop stops, and the remaining bytes of this call and of later
    // ones are dropped.
    for (std::size_t i = 0; i < count && m_misbehaviour.empty(); ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        switch (m_state) {
        case State::Data:
            if (byte == Iac) {
                m_state = State::Iac;
            } else if (byte == 0 && m_afterCr && m_options[Binary].him != Q::Yes) {
                m_afterCr = false; // CR NUL stands for CR
            } else {
                data += char(byte);
                m_afterCr = byte == '\r';
            }
            break;
        case State::Iac:
            m_state = State::Data;
            if (byte == Iac) {
                data += char(Iac);
                m_afterCr = false;
            } else if (byte == Will) {
                m_state = State::Will;
            } else if (byte == Wont) {
                m_state = State::Wont;
            } else if (byte == Do) {
                m_state = State::Do;
            } else if (byte == Dont) {
                m_state = State::Dont;
            } else if (byte == Sb) {
                // Each subnegotiation starts empty, with its length count reset.
                m_sb.clear();
                m_sbLength = 0;
                m_state = State::Sb;
            } // NOP, GA, AYT and the like carry nothing for a serial line
            break;
        case State::Will:
            onWill(byte);
            m_state = State::Data;
            break;
        case State::Wont:
            onWont(byte);
            m_state = State::Data;
            break;
        case State::Do:
            onDo(byte);
            m_state = State::Data;
            break;
        case State::Dont:
            onDont(byte);
            m_state = State::Data;
            break;
        case State::Sb:
            // m_sbLength counts every byte, IAC included, even those m_sb no longer stores. So a
            // server that never sends IAC SE is cut off at SubnegotiationLimit, while m_sb stays
            // at 64 bytes.
            if (++m_sbLength > SubnegotiationLimit)
                m_misbehaviour = "a subnegotiation longer than " +
                                 std::to_string(SubnegotiationLimit) + " bytes";
            else if (byte == Iac)
                m_state = State::SbIac;
            else if (m_sb.size() < 64) // far more than any answer the program reads
                m_sb += char(byte);
            break;
        case State::SbIac:
            // IAC SE ends the subnegotiation; the collected bytes, option code first, go to
            // subnegotiation().
            if (byte == Se) {
                subnegotiation();
                m_state = State::Data;
            } else {
                // IAC IAC is a 255 inside; anything else is a broken
                // subnegotiation, kept as if it were one.
                if (byte == Iac && m_sb.size() < 64)
                    m_sb += char(Iac);
                m_state = State::Sb;
            }
            break;
        }
    }
}

// RFC 1143, the other side's half (WILL/WONT about him).
void Telnet::onWill(unsigned char option) {
    OptionState& o = m_options[option];
    // From No, the answer depends on wantedForHim: DO and Yes, or DONT with the state left at No.
    // From WantYes, the WILL that answers start()'s DO makes it Yes, unless himOpposite asked to
    // turn the option off again.
    switch (o.him) {
    case Q::No:
        if (wantedForHim(option)) {
            o.him = Q::Yes;
            command(Do, option);
        } else {
            command(Dont, option);
        }
        break;
    case Q::Yes:
        break;
    case Q::WantNo:
        o.him = o.himOpposite ? Q::Yes : Q::No;
        o.himOpposite = false;
        break;
    case Q::WantYes:
        if (o.himOpposite) {
            o.him = Q::WantNo;
            o.himOpposite = false;
            command(Dont, option);
        } else {
            o.him = Q::Yes;
        }
        break;
    }
}

void Telnet::onWont(unsigned char option) {
    OptionState& o = m_options[option];
    switch (o.him) {
    case Q::No:
        break;
    case Q::Yes:
        o.him = Q::No;
        command(Dont, option);
        break;
    case Q::WantNo:
        if (o.himOpposite) {
            o.him = Q::WantYes;
            command(Do, option);
        } else {
            o.him = Q::No;
        }
        o.himOpposite = false;
        break;
    case Q::WantYes:
        o.him = Q::No;
        o.himOpposite = false;
        break;
    }
}

// RFC 1143, this side's half (DO/DONT about us).
void Telnet::onDo(unsigned char option) {
    OptionState& o = m_options[option];
    const Q before = o.us;
    switch (o.us) {
    case Q::No:
        if (wantedForUs(option)) {
            o.us = Q::Yes;
            command(Will, option);
        } else {
            command(Wont, option);
        }
        break;
    case Q::Yes:
        break;
    case Q::WantNo:
        o.us = o.usOpposite ? Q::Yes : Q::No;
        o.usOpposite = false;
        break;
    case Q::WantYes:
        if (o.usOpposite) {
            o.us = Q::WantNo;
            o.usOpposite = false;
            command(Wont, option);
        } else {
            o.us = Q::Yes;
        }
        break;
    }
    // Settings are requested only on the change to Yes, so a repeated DO for the COM port while
    // already Yes sends nothing more. The first DO after start()'s WILL triggers the request.
    if (option == ComPortOption && before != Q::Yes && o.us == Q::Yes)
        requestSettings();
}

void Telnet::onDont(unsigned char option) {
    OptionState& o = m_options[option];
    switch (o.us) {
    case Q::No:
        break;
    case Q::Yes:
        o.us = Q::No;
        command(Wont, option);
        break;
    case Q::WantNo:
        if (o.usOpposite) {
            o.us = Q::WantYes;
            command(Will, option);
        } else {
            o.us = Q::No;
        }
        o.usOpposite = false;
        break;
    case Q::WantYes:
        o.us = Q::No;
        o.usOpposite = false;
        break;
    }
    // A refusal counts only before Ready; once the settings were accepted, a later DONT leaves the
    // state Ready.
    if (option == ComPortOption && o.us == Q::No && m_comPort != ComPort::Ready)
        m_comPort = ComPort::Refused;
}

void Telnet::requestSettings() {
    // Earlier answers are forgotten, so only replies to this round count.
    m_comPort = ComPort::Negotiating;
    m_answered = 0;
    const std::uint32_t baud = m_wanted.baud;
    // The baud rate goes as four bytes, most significant first: 115200 is 0x0001C200 and is sent
    // as 00 01 C2 00. The other settings are one byte each.
    const std::string requests[] = {
        {char(SetBaudrate), char(baud >> 24), char(baud >> 16), char(baud >> 8), char(baud)},
        {char(SetDatasize), char(m_wanted.dataSize)},
        {char(SetParity), char(m_wanted.parity)},
        {char(SetStopsize), char(m_wanted.stopSize)},
        {char(SetControl), char(m_wanted.control)},
    };
    // Each request is framed as IAC SB option … IAC SE, and any value byte equal to Iac is doubled
    // inside the frame.
    for (const std::string& request : requests) {
        m_output += {char(Iac), char(Sb), char(ComPortOption)};
        for (const char byte : request) {
            m_output += byte;
            if (static_cast<unsigned char>(byte) == Iac)
                m_output += char(Iac);
        }
        m_output += {char(Iac), char(Se)};
    }
}

void Telnet::subnegotiation() {
    // m_sb holds the option, the answer code and then the value; anything shorter than three
    // bytes, or for another option, is ignored.
    if (m_sb.size() < 3 || static_cast<unsigned char>(m_sb[0]) != ComPortOption)
        return;
    const auto code = static_cast<unsigned char>(m_sb[1]);
    for (std::size_t i = 0; i < std::size(Settings); ++i) {
        // An answer's code is the request's code plus ServerOffset: a baud rate answer carries 101
        // and four value bytes, the others carry one.
        if (code != Settings[i].code + ServerOffset)
            continue;
        std::uint32_t value = static_cast<unsigned char>(m_sb[2]);
        if (Settings[i].code == SetBaudrate) {
            // A short baud rate answer is ignored and records nothing.
            if (m_sb.size() < 6)
                return;
            for (std::size_t b = 3; b < 6; ++b)
                value = value << 8 | static_cast<unsigned char>(m_sb[b]);
        }
        m_answers[i] = value;
        m_answered |= 1u << i;
    }
    // The check runs only while Negotiating and once all five answers have arrived; answers that
    // come later, after Ready or a refusal, leave the state as it is.
    if (m_comPort == ComPort::Negotiating && m_answered == AllAnswered)
        checkSettings();
}

void Telnet::checkSettings() {
    const std::uint32_t wanted[] = {m_wanted.baud, m_wanted.dataSize, m_wanted.parity,
                                    m_wanted.stopSize, m_wanted.control};
    for (std::size_t i = 0; i < std::size(Settings); ++i) {
        // The first mismatch in table order is reported, e.g. "baud rate 9600 for 115200" when
        // 115200 was asked for and 9600 was answered.
        if (m_answers[i] != wanted[i]) {
            m_settingsProblem = std::string(Settings[i].name) + " " + std::to_string(m_answers[i]) +
                                " for " + std::to_string(wanted[i]);
            m_comPort = ComPort::SettingsRefused;
            return;
        }
    }
    m_comPort = ComPort::Ready;
}

} // namespace net
