// SPDX-License-Identifier: GPL-3.0-or-later
#include "ComPortFixture.h"
#include "Errors.h"

#include <gtest/gtest.h>

namespace {

const QString IllegalTerminator = QStringLiteral(
    "Illegal terminator string.\rformat : #<asciicode>#<asciicode>#<...>\rexample: #13#10");
const QString EmptyTerminator = QStringLiteral("Terminator string cannot be empty!");

struct TerminatorCase {
    const char* text;
    const char* readBack; // the Terminator text afterwards
    // A null error means the text is accepted.
    const QString* error; // nullptr: accepted
};

class TerminatorText : public ::testing::TestWithParam<TerminatorCase> {};

TEST_P(TerminatorText, WritesAndReadsBack) {
    const TerminatorCase c = GetParam();
    TComPort port;
    // Starting from "#7" shows an accepted text replacing it. The table shows that after an
    // illegal-text error the terminator reads "#13#10", and after an empty-text error it reads "".
    port.setTerminator("#7"); // something other than the default
    if (c.error) {
        try {
            port.setTerminator(QString::fromUtf8(c.text));
            FAIL() << "no error for " << c.text;
        } catch (const EComError& e) {
            EXPECT_EQ(e.message(), *c.error);
        }
    } else {
        port.setTerminator(QString::fromUtf8(c.text));
    }
    EXPECT_EQ(port.Terminator(), QString::fromUtf8(c.readBack));
}

// The first character is dropped unread, so "13#10" gives "#3#10". "#300" keeps its low eight
// bits: 300 - 256 = 44. "#-1" gives 255. A leading space and the $, 0x and x hex forms are
// accepted. A trailing '#' is ignored. An empty field, a stray letter, a trailing space, or
// 2147483648 (beyond a signed 32-bit int) is illegal.
INSTANTIATE_TEST_SUITE_P(
    Cases, TerminatorText,
    ::testing::Values(
        TerminatorCase{"#13#10", "#13#10", nullptr}, TerminatorCase{"#13", "#13", nullptr},
        TerminatorCase{"13#10", "#3#10", nullptr}, // first character always dropped
        TerminatorCase{"#300", "#44", nullptr},    // low eight bits
        TerminatorCase{"#-1", "#255", nullptr}, TerminatorCase{"# 13#$0A", "#13#10", nullptr},
        TerminatorCase{"#0x41#x42", "#65#66", nullptr}, TerminatorCase{"#13#", "#13", nullptr},
        TerminatorCase{"#13##10", "#13#10", &IllegalTerminator},
        TerminatorCase{"#1a", "#13#10", &IllegalTerminator},
        TerminatorCase{"#13 ", "#13#10", &IllegalTerminator},
        TerminatorCase{"#2147483648", "#13#10", &IllegalTerminator},
        TerminatorCase{"#", "", &EmptyTerminator}, TerminatorCase{"", "", &EmptyTerminator}));

TEST(TerminatorText, IsCrLfAtCreation) {
    EXPECT_EQ(TComPort().Terminator(), "#13#10");
}

struct NameCase {
    const char* name;
    const char* env3; // ORBEX_COM3, or nullptr to leave it unset
    const char* path;
};

class PortNames : public ::testing::TestWithParam<NameCase> {};

TEST_P(PortNames, ResolveToADevicePath) {
    const NameCase c = GetParam();
    if (c.env3)
        qputenv("ORBEX_COM3", c.env3);
    else
        qunsetenv("ORBEX_COM3");
    // ORBEX_COM3 is removed after each case so it cannot leak into the next one.
    EXPECT_EQ(TComPort::resolvePortName(QString::fromUtf8(c.name)), QString::fromUtf8(c.path));
    qunsetenv("ORBEX_COM3");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PortNames,
    ::testing::Values(NameCase{"com1", nullptr, "/dev/ttyS0"},
                      NameCase{"COM3", nullptr, "/dev/ttyS2"},
                      NameCase{"com3", "/dev/ttyUSB0", "/dev/ttyUSB0"},
                      NameCase{"Com3", "/tmp/x/ttyA", "/tmp/x/ttyA"},
                      NameCase{"com4", "/dev/ttyUSB0", "/dev/ttyS3"},
                      NameCase{"\\\\.\\com10", nullptr, "/dev/ttyS9"},
                      NameCase{"\\\\.\\COM3", "/dev/ttyACM1", "/dev/ttyACM1"},
                      NameCase{"/dev/pts/7", nullptr, "/dev/pts/7"},
                      NameCase{"com0", nullptr, "com0"}, NameCase{"com", nullptr, "com"},
                      NameCase{"com1x", nullptr, "com1x"},
                      NameCase{"com12345678901234567890", nullptr, "com12345678901234567890"}));

} // namespace
