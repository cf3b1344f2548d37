// SPDX-License-Identifier: GPL-3.0-or-later
#include "EmulatedDevice.h"

#include <gtest/gtest.h>

namespace {

// Indices used below, as in the parameter table.
constexpr int HP = 24, BLK = 32, FRZ = 38, OFMT = 39, STBY = 58;

// One table row holds the model number passed to EmulatedDevice, the bytes fed to receive and the
// exact bytes expected back, where "" means no reply at all.
struct Exchange {
    quint32 type;
    const char* input;
    const char* reply;
};

class DeviceAnswers : public ::testing::TestWithParam<Exchange> {};

// Each row builds a fresh device, so no value or half-read input carries over from one row to the
// next.
TEST_P(DeviceAnswers, ReplyToInput) {
    const Exchange e = GetParam();
    EmulatedDevice device(e.type);
    EXPECT_EQ(device.receive(e.input), QByteArray(e.reply)) << e.input;
}

// Worked rows: "300h" shows HP topping out at 255, "9f" gives FLK7, and "1x2v" sets VP to 2
// because the x voids the 1. In "5@7>0@5@", 7> stores 7 at address 5, and pointing there again
// after visiting 0 reads DDBG7 back.
INSTANTIATE_TEST_SUITE_P(
    Commands, DeviceAnswers,
    ::testing::Values(Exchange{64, "?", "DEV64\r\n"}, Exchange{65, "?", "DEV65\r\n"},
                      Exchange{64, "140h", "HP140\r\n"},
                      // Case matters, and two-character codes are read whole.
                      Exchange{64, "140H", "ZHP140\r\n"}, Exchange{64, "5GS", "REFS5\r\n"},
                      Exchange{64, "1ZZ", "STBY1\r\n"},
                      Exchange{64, "100v10w", "VP100\r\nHW10\r\n"},
                      // Values beyond a setting's range are clamped.
                      Exchange{64, "300h", "HP255\r\n"}, Exchange{64, "99999999999h", "HP255\r\n"},
                      Exchange{64, "9f", "FLK7\r\n"}, Exchange{64, "200k", "BLK128\r\n"},
                      // A code alone asks for the value; read-only values are not set.
                      Exchange{64, "h", "HP128\r\n"}, Exchange{64, "5U", "UNIT44928\r\n"},
                      Exchange{64, "1xu", "VERU104\r\n"},
                      // Line noise is skipped and voids the digits before it.
                      Exchange{64, "Q\x01 140h", "HP140\r\n"}, Exchange{64, "12\r\n7v", "VP7\r\n"},
                      Exchange{64, "1x2v", "VP2\r\n"}, Exchange{64, "1Z5ZZ", "STBY1\r\n"},
                      Exchange{64, "\xff\x80G", ""},
                      // Momentary commands report 0; "0Y" resets nothing.
                      Exchange{64, "0Y", "FRES0\r\n"}, Exchange{64, "1ye", "EPOS0\r\n"},
                      // The debug pointer shows the byte it points at.
                      Exchange{64, "5@", "ADBG5\r\nDDBG0\r\n"},
                      Exchange{64, "5@7>0@5@",
                               "ADBG5\r\nDDBG0\r\nDDBG7\r\nADBG0\r\nDDBG0\r\nADBG5\r\nDDBG7\r\n"},
                      // Genlock: only the model with the genlock input locks.
                      Exchange{64, "1GR", "REFR0\r\n"}, Exchange{65, "1GR", "REFR1\r\nREFA1\r\n"},
                      Exchange{65, "1GR0GR", "REFR1\r\nREFA1\r\nREFR0\r\nREFA0\r\n"}));

TEST(EmulatedDevice, RefreshReportsEveryParameterInIndexOrder) {
    EmulatedDevice device(64);
    // The digits before "#" do not change the report. The reply ends in LF, so splitting gives one
    // empty part after the last line, and the per-index key check proves index order.
    const QList<QByteArray> lines = device.receive("12#").split('\n');
    ASSERT_EQ(lines.size(), CommandTable::ParameterCount + 1); // after the last LF: nothing
    for (int i = 0; i < CommandTable::ParameterCount; ++i) {
        EXPECT_TRUE(lines[i].startsWith(CommandTable::replyKey(i))) << lines[i].constData();
        EXPECT_TRUE(lines[i].endsWith('\r'));
    }
    const QByteArray all = device.allReplies();
    // The leading LF and trailing CR make each check a whole-line match, so for example a ZHP128
    // line could not satisfy HP128.
    for (const char* start : {"DEV64\r", "HP128\r", "OFMT1\r", "UNIT44928\r", "ILD1428\r",
                              "IFD525\r", "IPS1\r", "IFA3\r", "VERU104\r", "OPT1\r", "STBY0\r"})
        EXPECT_TRUE(all.contains(QByteArray("\n") + start)) << start;
}

// Memory stays bounded: of a long run of digits only the last ones count.
TEST(EmulatedDevice, ALongRunOfDigitsKeepsItsLastDigits) {
    EmulatedDevice device(64);
    const QByteArray run(1000000, '9');
    // With a million 9s ahead, only the trailing digits decide, so the padded 128 sets HP to 128.
    // The second call shows that the all-9 run still saturates and then clamps to 255.
    EXPECT_EQ(device.receive(run + "00000000000000000000128h"), "HP128\r\n");
    EXPECT_EQ(device.receive(run + "h"), "HP255\r\n"); // still saturates, then clamps
}

TEST(EmulatedDevice, CommandsSplitAcrossReadsAreJoined) {
    EmulatedDevice device(64);
    QByteArray out;
    // One byte per call: partial numbers and the first Z of ZZ are kept between calls and joined.
    for (char c : QByteArray("140h1ZZ"))
        out += device.receive(QByteArray(1, c));
    EXPECT_EQ(out, "HP140\r\nSTBY1\r\n");
}

TEST(EmulatedDevice, StandByObeysOnlyTheStandByCommand) {
    EmulatedDevice device(64);
    device.receive("1ZZ");
    // In standby, "140h" is answered with the unchanged 128 while "?" still works. "0ZZ" leaves
    // standby, so the 140h that follows in the same input is applied.
    EXPECT_EQ(device.receive("140h"), "HP128\r\n");
    EXPECT_EQ(device.receive("?"), "DEV64\r\n");
    EXPECT_EQ(device.receive("0ZZ140h"), "STBY0\r\nHP140\r\n");
}

TEST(EmulatedDevice, FactoryResetKeepsFramingAndReportsAll) {
    EmulatedDevice device(64);
    // After 1Y, the horizontal position keeps its 140 while black level, output format and freeze
    // return to 128, 1 and 0. The output is the full report plus an IE2P line.
    device.receive("140h5k0F1z1yl");
    const QByteArray out = device.receive("1Y");
    EXPECT_EQ(device.value(HP), 140u);
    EXPECT_EQ(device.value(BLK), 128u);
    EXPECT_EQ(device.value(OFMT), 1u);
    EXPECT_EQ(device.value(FRZ), 0u);
    EXPECT_EQ(out, device.allReplies() + "IE2P\r\n");
}

TEST(EmulatedDevice, PicturePresetResetsOnlyThePicture) {
    EmulatedDevice device(64);
    device.receive("140h5k1z");
    // The picture preset resets HP and BLK to 128 but leaves FRZ at 1. It reports HP first, ends
    // with PRES0 and sends no FRZ line.
    const QByteArray out = device.receive("1yp");
    EXPECT_EQ(device.value(HP), 128u);
    EXPECT_EQ(device.value(BLK), 128u);
    EXPECT_EQ(device.value(FRZ), 1u);
    EXPECT_TRUE(out.startsWith("HP128\r\n"));
    EXPECT_TRUE(out.contains("\nBLK128\r\n"));
    EXPECT_TRUE(out.endsWith("\nPRES0\r\n"));
    EXPECT_FALSE(out.contains("FRZ"));
}

TEST(EmulatedDevice, StoredFramingIsRecalledUntilErased) {
    EmulatedDevice device(64);
    // 1M stores HP 140 before it becomes 150, and 1R brings 140 back. After 1ye erases the store,
    // 1R answers only REC0 and HP stays at 150.
    device.receive("140h1M150h");
    EXPECT_TRUE(device.receive("1R").startsWith("HP140\r\n"));
    EXPECT_EQ(device.value(HP), 140u);
    device.receive("1ye150h");
    EXPECT_EQ(device.receive("1R"), "REC0\r\n");
    EXPECT_EQ(device.value(HP), 150u);
}

TEST(EmulatedDevice, FrontPanelLockLeavesTheRemoteWorking) {
    EmulatedDevice device(64);
    // The lock reply LOCK1 comes first, and the following 140h is still applied.
    EXPECT_EQ(device.receive("1yl140h"), "LOCK1\r\nHP140\r\n");
}

TEST(EmulatedDevice, SilenceForgetsAHalfReadCommand) {
    EmulatedDevice device(64);
    // Without resetInput, the pending "14" would join "0h" and set HP to 140. Here HP becomes 0,
    // and standby stays untouched.
    device.receive("14");
    device.resetInput();
    EXPECT_EQ(device.receive("0h"), "HP0\r\n");
    EXPECT_EQ(device.value(STBY), 0u);
}

} // namespace
