// SPDX-License-Identifier: GPL-3.0-or-later
// The driver over a real pseudo-terminal against the emulator, end to end.
#include "DevsimProcess.h"
#include "Orbex_d.h"
#include "ParameterIndex.h"
#include "Wait.h"

#include <algorithm>
#include <array>
#include <csignal>
#include <gtest/gtest.h>
#include <memory>

namespace {

constexpr int Count = CommandTable::ParameterCount;

class DriverWithDevsim : public ::testing::Test {
protected:
    explicit DriverWithDevsim(
        std::chrono::milliseconds watchdogPeriod = TOrbex::DefaultWatchdogPeriod)
        : driver(nullptr, watchdogPeriod) {}

    // Starts the emulator with `arguments` and points a driver at it. The
    // driver's first query goes out as soon as events run.
    void connect(const QStringList& arguments = {}) {
        devsim = std::make_unique<DevsimProcess>(arguments);
        ASSERT_TRUE(devsim->start());
        for (int i = 0; i < Count; ++i)
            driver.changeEvent(i) = [this, i](QObject*, int) { ++changes[i]; };
        driver.OnRecString = [this](QObject*, int) { received << driver.receivedString(); };
        driver.setPortName(devsim->slavePath());
        ASSERT_EQ(driver.PortName(), devsim->slavePath());
    }
    bool allReported() const {
        return std::all_of(changes.begin(), changes.end(), [](int n) { return n >= 1; });
    }
    // Asks for the device type and waits for the answer: the device answers
    // in order, so everything it sent before has arrived. Device-type lines
    // are the watchdog's too and change nothing while the type stays.
    bool waitForMarker() {
        const qsizetype before = typeReplies();
        driver.SendRaw(CommandTable::commandCode(CommandTable::DeviceTypeIndex));
        return waitFor([&] { return typeReplies() > before; });
    }
    qsizetype typeReplies() const {
        return std::count_if(received.begin(), received.end(),
                             [](const QByteArray& line) { return line.startsWith("DEV"); });
    }
    // The received lines without the device-type replies.
    QList<QByteArray> values() const {
        QList<QByteArray> lines = received;
        lines.removeIf([](const QByteArray& line) { return line.startsWith("DEV"); });
        return lines;
    }

    TOrbex driver;
    std::unique_ptr<DevsimProcess> devsim;
    std::array<int, Count> changes{};
    QList<QByteArray> received;
};

TEST_F(DriverWithDevsim, RecognitionBringsEveryParameterOnce) {
    connect();
    ASSERT_TRUE(waitFor([&] { return allReported(); }, 10000));
    ASSERT_TRUE(waitForMarker()); // nothing more may follow
    for (int i = 0; i < Count; ++i)
        EXPECT_EQ(changes[i], 1) << qPrintable(CommandTable::eventName(i));
    ASSERT_FALSE(received.isEmpty());
    EXPECT_EQ(received.first(), "DEV64");
    EXPECT_EQ(driver.deviceType(), 64u);
    EXPECT_EQ(driver.hPos(), 128u);
    EXPECT_EQ(driver.freqMeasure(), 44928u);
    EXPECT_EQ(driver.formatimage(), 1u);
    EXPECT_EQ(driver.VERUPD(), 104u);
}

TEST_F(DriverWithDevsim, AWriteComesBackAsTheReply) {
    connect({"--type", "65"});
    ASSERT_TRUE(waitFor([&] { return allReported(); }, 10000));
    EXPECT_EQ(driver.deviceType(), 65u);
    driver.set_hPos(140);
    EXPECT_EQ(driver.sentString(), "140h");
    ASSERT_TRUE(waitFor([&] { return driver.hPos() == 140; }));
    EXPECT_EQ(changes[ParameterIndex::hPos], 2);
    EXPECT_EQ(received.last(), "HP140");

    driver.set_genlockwanted(1);
    ASSERT_TRUE(waitFor([&] { return driver.stategenlock() == 1; }));
    EXPECT_EQ(driver.genlockwanted(), 1u);
}

TEST_F(DriverWithDevsim, FactoryResetReportsEverythingAgain) {
    connect();
    ASSERT_TRUE(waitFor([&] { return allReported(); }, 10000));
    driver.set_blackLevel(5);
    ASSERT_TRUE(waitFor([&] { return driver.blackLevel() == 5; }));
    driver.set_factoryReset(true);
    ASSERT_TRUE(waitFor([&] { return changes[ParameterIndex::STADNBY] == 2; }, 10000));
    ASSERT_TRUE(waitForMarker());
    EXPECT_EQ(driver.blackLevel(), 128u);
    EXPECT_EQ(changes[CommandTable::DeviceTypeIndex], 1); // still the same device
    // The device's end-of-reload signal has no key of ours and is dropped.
    EXPECT_FALSE(received.contains("IE2P"));
    EXPECT_EQ(values().last(), "STBY0");
}

// A loss and a return take two watchdog periods each: a short period.
class DriverWithDevsimShortWatchdog : public DriverWithDevsim {
protected:
    DriverWithDevsimShortWatchdog() : DriverWithDevsim(std::chrono::milliseconds(500)) {}
};

TEST_F(DriverWithDevsimShortWatchdog, SilenceLosesTheDeviceAndItsReturnRefreshesAll) {
    connect();
    ASSERT_TRUE(waitFor([&] { return allReported(); }, 10000));
    devsim->signal(SIGUSR1);
    ASSERT_TRUE(waitFor([&] { return driver.deviceType() == 0; }, 15000));
    EXPECT_EQ(changes[CommandTable::DeviceTypeIndex], 2);
    // The copy keeps the last reported values.
    EXPECT_EQ(driver.hPos(), 128u);

    devsim->signal(SIGUSR1);
    ASSERT_TRUE(waitFor([&] { return changes[ParameterIndex::hPos] == 2; }, 15000));
    EXPECT_EQ(driver.deviceType(), 64u);
}

TEST_F(DriverWithDevsim, LineNoiseLosesNoReply) {
    connect({"--noise", "0.5", "--seed", "11"});
    ASSERT_TRUE(waitFor([&] { return allReported(); }, 10000));
    ASSERT_TRUE(waitForMarker());
    for (int i = 0; i < Count; ++i)
        EXPECT_EQ(changes[i], 1) << qPrintable(CommandTable::eventName(i));
    EXPECT_EQ(driver.hPos(), 128u);
    EXPECT_EQ(driver.lineDuration(), 1428u);
}

TEST_F(DriverWithDevsim, ReopeningThePortKeepsTheLine) {
    connect();
    ASSERT_TRUE(waitFor([&] { return allReported(); }, 10000));
    driver.setPortName(QString());
    driver.setPortName(devsim->slavePath());
    ASSERT_EQ(driver.PortName(), devsim->slavePath());
    driver.set_vPos(3);
    ASSERT_TRUE(waitFor([&] { return driver.vPos() == 3; }));
}

} // namespace
