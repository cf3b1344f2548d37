// SPDX-License-Identifier: GPL-3.0-or-later
#include "Telnet.h"

#include <gtest/gtest.h>
#include <string>

namespace {

using net::ComPortSettings;
using net::Telnet;

// The Telnet command bytes, and option 44, the one that carries the line settings.
constexpr char Iac = char(255), Will = char(251), Wont = char(252), Do = char(253),
               Dont = char(254), Sb = char(250), Se = char(240), ComPort = char(44);

// Builds a string from ints, so the tests can write 0 and values above 127 without casts.
std::string bytes(std::initializer_list<int> values) {
    std::string s;
    for (const int v : values)
        s += char(v);
    return s;
}

// Wraps a payload as IAC SB 44 … IAC SE. The payload is not escaped here, so a test that needs a
// 255 inside writes it doubled itself.
std::string sb(const std::string& payload) {
    return std::string{Iac, Sb, ComPort} + payload + std::string{Iac, Se};
}

// The server's answers to 9600 8N1 without flow control.
const std::string Answers9600 = sb(bytes({101, 0, 0, 0x25, 0x80})) + sb(bytes({102, 8})) +
                                sb(bytes({103, 1})) + sb(bytes({104, 1})) + sb(bytes({105, 1}));

// The constructor calls start, so the client's opening requests are already waiting in output. The
// data field gathers the bytes that receive decodes.
struct Client {
    Telnet telnet{ComPortSettings{}};
    std::string data;

    Client() { telnet.start(); }
    // What the client sent since the last call.
    std::string sent() { return std::exchange(telnet.output(), {}); }
    void feed(const std::string& from) { telnet.receive(from.data(), from.size(), data); }
};

TEST(Telnet, AsksForTheLineSettingsOnlyOnceTheServerAgreedAndIsReadyWhenAllAreConfirmed) {
    Client c;
    // start offers and asks for options 0 and 3 in both directions, and offers option 44.
    EXPECT_EQ(c.sent(), (std::string{Iac, Will, ComPort, Iac, Will, 0, Iac, Will, 3, Iac, Do, 0,
                                     Iac, Do, 3}));
    EXPECT_EQ(c.telnet.comPort(), Telnet::ComPort::Asking);
    // These are the server agreeing to the client's own requests. Answering them would start an
    // endless exchange.
    c.feed({Iac, Do, 0, Iac, Will, 0, Iac, Do, 3, Iac, Will, 3});
    EXPECT_EQ(c.sent(), ""); // answers to its own requests: no reply, no loop

    c.feed({Iac, Do, ComPort});
    // Sent only after the server's DO 44: codes 1 to 5. The baud rate is four bytes, most
    // significant first: 0x00002580 = 9600. It is followed by 8 data bits, parity 1, stop 1 and
    // flow 1.
    EXPECT_EQ(c.sent(), sb(bytes({1, 0, 0, 0x25, 0x80})) + sb(bytes({2, 8})) + sb(bytes({3, 1})) +
                            sb(bytes({4, 1})) + sb(bytes({5, 1})));
    EXPECT_EQ(c.telnet.comPort(), Telnet::ComPort::Negotiating);
    // Answers split anywhere, with line-state notices among them.
    const std::string answers = sb(bytes({106, 0x60})) + Answers9600;
    for (const char byte : answers)
        c.feed(std::string(1, byte));
    EXPECT_EQ(c.telnet.comPort(), Telnet::ComPort::Ready);
    EXPECT_EQ(c.data, "");
    EXPECT_EQ(c.sent(), "");
}

TEST(Telnet, ReportsARefusedOptionAndSettingsTheServerChanged) {
    Client refused;
    // A DONT for option 44 moves the state straight to Refused.
    refused.feed({Iac, Dont, ComPort});
    EXPECT_EQ(refused.telnet.comPort(), Telnet::ComPort::Refused);

    Client changed;
    changed.feed({Iac, Do, ComPort});
    // Answer 102 reports 7 data bits where 8 was asked, so the settings count as refused. The
    // problem text names the field, the value got and the value wanted.
    changed.feed(sb(bytes({101, 0, 0, 0x25, 0x80})) + sb(bytes({102, 7})) + sb(bytes({103, 1})) +
                 sb(bytes({104, 1})) + sb(bytes({105, 1})));
    EXPECT_EQ(changed.telnet.comPort(), Telnet::ComPort::SettingsRefused);
    EXPECT_EQ(changed.telnet.settingsProblem(), "data size 7 for 8");
}

TEST(Telnet, RefusesOptionsItDoesNotNeedAndAnswersEachChangeOnce) {
    struct Case {
        std::string from;
        std::string answer;
    } cases[] = {
        {{Iac, Will, 1}, {Iac, Dont, 1}},                         // echo
        {{Iac, Do, 24}, {Iac, Wont, 24}},                         // terminal type
        {{Iac, Do, 1, Iac, Do, 1}, {Iac, Wont, 1, Iac, Wont, 1}}, // asked twice: refused twice
        {{Iac, Will, 0, Iac, Wont, 0}, {Iac, Dont, 0}}, // binary agreed, then withdrawn: confirmed
        {{Iac, Do, 0, Iac, Dont, 0, Iac, Dont, 0}, {Iac, Wont, 0}},
        {{Iac, char(241), Iac, char(249)}, {}}, // NOP, GA: nothing to answer
    };
    // Each case starts a fresh client, and the first sent() call discards its opening requests.
    for (const Case& test : cases) {
        Client c;
        c.sent();
        c.feed(test.from);
        EXPECT_EQ(c.sent(), test.answer) << testing::PrintToString(test.from);
        EXPECT_EQ(c.data, "");
    }
}

// Binary is agreed both ways first, so a CR goes out without a padding NUL.
TEST(Telnet, Bytes255PassBothWaysAndDataAroundCommandsIsKept) {
    Client c;
    c.feed({Iac, Will, 0, Iac, Do, 0}); // binary both ways
    c.sent();
    const std::string payload = bytes({'a', 255, 0, '\r', 0, 255, 255, 'b'});
    c.telnet.send(payload.data(), payload.size());
    // Each 255 is doubled: one 255 becomes two, and the pair becomes four. All other bytes, NUL
    // and CR included, pass unchanged.
    EXPECT_EQ(c.sent(), bytes({'a', 255, 255, 0, '\r', 0, 255, 255, 255, 255, 'b'}));

    // From the server: doubled IAC split across reads, a command in the middle.
    c.feed(bytes({'x', 255}));
    // The first 255 here pairs with the 255 at the end of the previous read to give one data 255.
    // IAC 241 (NOP) is dropped, and CR NUL stays as it is in binary mode. The trailing 255 waits
    // for the next read.
    c.feed(bytes({255, 255, 241, 'y', '\r', 0, 255}));
    c.feed(bytes({255}));
    EXPECT_EQ(c.data, bytes({'x', 255, 'y', '\r', 0, 255}));
}

TEST(Telnet, OutsideBinaryModeACarriageReturnTravelsAsCrNul) {
    Client c;
    c.sent();
    // Outside binary mode, send puts a NUL after each CR.
    c.telnet.send("1\r", 2);
    EXPECT_EQ(c.sent(), bytes({'1', '\r', 0}));
    // On receipt, CR NUL becomes a bare CR, while CR LF is kept. So "2\r\0\r\n" decodes to
    // "2\r\r\n".
    c.feed(bytes({'2', '\r', 0, '\r', '\n'}));
    EXPECT_EQ(c.data, "2\r\r\n");
}

// The baud 0x12FF34 contains a 255 byte, which must be doubled inside the subnegotiation on the
// way out. On the way in it must be undoubled, or the answer would not match and Ready would not
// follow.
TEST(Telnet, EscapesAndUnescapes255InsideTheSettings) {
    Telnet telnet(ComPortSettings{0x12FF34, 8, 1, 1, 1});
    telnet.start();
    std::string data;
    const std::string agree{Iac, Do, ComPort};
    // Dropping the opening requests puts the baud subnegotiation at the start of output once the
    // DO arrives.
    telnet.output().clear();
    telnet.receive(agree.data(), agree.size(), data);
    const std::string baud = sb(bytes({1, 0, 0x12, 255, 255, 0x34}));
    EXPECT_EQ(telnet.output().substr(0, baud.size()), baud);
    const std::string answers = sb(bytes({101, 0, 0x12, 255, 255, 0x34})) + sb(bytes({102, 8})) +
                                sb(bytes({103, 1})) + sb(bytes({104, 1})) + sb(bytes({105, 1}));
    telnet.receive(answers.data(), answers.size(), data);
    EXPECT_EQ(telnet.comPort(), Telnet::ComPort::Ready);
}

} // namespace
