// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace net {

// The line settings asked of an RFC 2217 server, in that RFC's codes.
struct ComPortSettings {
    std::uint32_t baud = 9600;
    std::uint8_t dataSize = 8;
    std::uint8_t parity = 1;   // 1 none, 2 odd, 3 even, 4 mark, 5 space
    std::uint8_t stopSize = 1; // 1 one, 2 two, 3 one and a half
    std::uint8_t control = 1;  // 1 no flow control

    // From the port's ordinals: parity none, odd, even, mark, space; stop
    // bits one, one and a half, two.
    static ComPortSettings fromOrdinals(std::uint32_t baud, std::uint8_t dataBits,
                                        std::uint8_t parity, std::uint8_t stopBits);
};

// The client side of a Telnet stream with the COM port control option
// (RFC 854, RFC 2217). Bytes from the server go through receive(), which
// gives the data bytes and answers negotiations; the bytes to send collect in
// output(). Options are negotiated by RFC 1143's Q method, so two sides that
// both ask never loop. The program wants binary transmission and suppressed
// go-ahead both ways and the COM port option on its own side; every other
// option is refused. The line settings are requested once the server agreed
// to the option, and comPort() tells when it has confirmed all of them.
class Telnet {
public:
    enum class ComPort { Asking, Negotiating, Ready, Refused, SettingsRefused };

    explicit Telnet(const ComPortSettings& wanted);

    // The opening requests.
    void start();
    // Feeds bytes from the server; the data bytes among them are appended to `data`.
    void receive(const char* bytes, std::size_t count, std::string& data);
    // Queues data bytes for the server, IAC doubled.
    void send(const char* bytes, std::size_t count);

    // What waits to be written to the server; the writer erases what it wrote.
    std::string& output() { return m_output; }

    ComPort comPort() const { return m_comPort; }
    // Set when the server broke a bound (a subnegotiation longer than
    // SubnegotiationLimit); receive() then takes nothing more.
    const std::string& misbehaviour() const { return m_misbehaviour; }
    // Which setting the server answered differently, for example "data size 7 for 8".
    const std::string& settingsProblem() const { return m_settingsProblem; }

    static constexpr unsigned char Iac = 255;
    static constexpr unsigned char ComPortOption = 44;
    // Bytes between IAC SB and IAC SE; the longest answer the program reads is 6.
    static constexpr std::size_t SubnegotiationLimit = 1024;

private:
    enum class Q : std::uint8_t { No, Yes, WantNo, WantYes };
    struct OptionState {
        Q us = Q::No;
        Q him = Q::No;
        bool usOpposite = false;
        bool himOpposite = false;
    };
    enum class State : std::uint8_t { Data, Iac, Will, Wont, Do, Dont, Sb, SbIac };

    void command(unsigned char verb, unsigned char option);
    void onWill(unsigned char option);
    void onWont(unsigned char option);
    void onDo(unsigned char option);
    void onDont(unsigned char option);
    void subnegotiation();
    void requestSettings();
    void checkSettings();
    static bool wantedForUs(unsigned char option);
    static bool wantedForHim(unsigned char option);

    ComPortSettings m_wanted;
    std::array<OptionState, 256> m_options{};
    State m_state = State::Data;
    std::string m_sb;
    std::size_t m_sbLength = 0; // all of it, of which m_sb keeps the start
    std::string m_misbehaviour;
    std::string m_output;
    bool m_afterCr = false;
    ComPort m_comPort = ComPort::Asking;
    // The server's answers: baud, data size, parity, stop size, control.
    std::array<std::uint32_t, 5> m_answers{};
    unsigned m_answered = 0; // bit per answer
    std::string m_settingsProblem;
};

} // namespace net
