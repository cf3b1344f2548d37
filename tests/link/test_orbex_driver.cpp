#include "Orbex_d.h"

#include <gtest/gtest.h>

namespace {

struct ParseCase {
    const char* line;
    bool accepted;
    quint32 hPos;
};

class ReplyParsing : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ReplyParsing, AcceptsOrDropsTheLine) {
    const ParseCase c = GetParam();
    TOrbex driver;
    driver.ReceiveData("HP7\r\n");
    int recEvents = 0;
    int changeEvents = 0;
    driver.OnRecString = [&](QObject*, int) { ++recEvents; };
    driver.OnHPOSchange = [&](QObject*, int) { ++changeEvents; };

    driver.ReceiveData(QByteArray(c.line) + "\r\n");

    EXPECT_EQ(recEvents, c.accepted ? 1 : 0);
    EXPECT_EQ(changeEvents, c.accepted ? 1 : 0);
    EXPECT_EQ(driver.hPos(), c.hPos);
    EXPECT_EQ(driver.receivedString(), c.accepted ? QByteArray(c.line) : QByteArray("HP7"));
}

INSTANTIATE_TEST_SUITE_P(
    Lines, ReplyParsing,
    ::testing::Values(ParseCase{"HP128", true, 128}, ParseCase{"HP", true, 0},
                      ParseCase{"HP 128", true, 128}, ParseCase{"HP+5", true, 5},
                      ParseCase{"HP$80", true, 128}, ParseCase{"HPx80", true, 128},
                      ParseCase{"HP0x80", true, 128}, ParseCase{"HP4294967295", true, 4294967295u},
                      ParseCase{"HP12X", false, 7}, ParseCase{"HP128 ", false, 7},
                      ParseCase{"hp128", false, 7}, ParseCase{" HP128", false, 7},
                      ParseCase{"", false, 7}, ParseCase{"HP-1", false, 7},
                      ParseCase{"HP4294967296", false, 7}, ParseCase{"HP+", false, 7},
                      ParseCase{"HP$", false, 7}));

TEST(ReplyParsing, ADroppedOutOfRangeLineDoesNotStopTheFollowingOnes) {
    TOrbex driver;
    driver.ReceiveData("HP99999999999\r\nVP3\r\n");
    EXPECT_EQ(driver.hPos(), 0u);
    EXPECT_EQ(driver.vPos(), 3u);
}

} // namespace
