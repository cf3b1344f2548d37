// SPDX-License-Identifier: GPL-3.0-or-later
#include "Errors.h"
#include "Orbex_d.h"
#include "ParameterIndex.h"
#include "Pty.h"
#include "UucpLock.h"
#include "Wait.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

namespace P = ParameterIndex;

// --- Reply lines fed straight to the receive callback -----------------------

struct ParseCase {
    const char* line;
    bool accepted;
    quint32 hPos;
};

class ReplyParsing : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ReplyParsing, AcceptsOrDropsTheLine) {
    const ParseCase c = GetParam();
    TOrbex driver;
    // The driver is primed with HP7, so a dropped line shows as hPos 7 and receivedString "HP7"
    // left in place.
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

// Accepted: an empty value (read as 0), spaces before the value, one '+', "-0", decimal, and hex
// as $, x or 0x up to 32 bits. Dropped: a wrong-case or indented prefix, trailing or inner spaces,
// a tab, a CR, a sign or hex prefix with no digits, other negatives, and values from 4294967296
// on.
INSTANTIATE_TEST_SUITE_P(
    Lines, ReplyParsing,
    ::testing::Values(
        ParseCase{"HP128", true, 128}, ParseCase{"HP", true, 0}, ParseCase{"HP 128", true, 128},
        ParseCase{"HP  +5", true, 5}, ParseCase{"HP+5", true, 5}, ParseCase{"HP-0", true, 0},
        ParseCase{"HP$80", true, 128}, ParseCase{"HPx80", true, 128},
        ParseCase{"HP0x80", true, 128}, ParseCase{"HP0XfF", true, 255},
        ParseCase{"HP$FFFFFFFF", true, 4294967295u}, ParseCase{"HP4294967295", true, 4294967295u},
        ParseCase{"HP12X", false, 7}, ParseCase{"HP128 ", false, 7}, ParseCase{"hp128", false, 7},
        ParseCase{" HP128", false, 7}, ParseCase{"\nHP128", false, 7}, ParseCase{"", false, 7},
        ParseCase{"HP-1", false, 7}, ParseCase{"HP4294967296", false, 7},
        ParseCase{"HP$100000000", false, 7}, ParseCase{"HP+", false, 7}, ParseCase{"HP$", false, 7},
        ParseCase{"HP0x", false, 7}, ParseCase{"HP+-5", false, 7}, ParseCase{"HP1 2", false, 7},
        ParseCase{"HP\t5", false, 7}, ParseCase{"HP5\r", false, 7}, ParseCase{"IE2P", false, 7}));

// Each out-of-range line is dropped on its own: hPos keeps its initial 0 and VP3 still goes
// through.
TEST(ReplyParsing, ADroppedOutOfRangeLineDoesNotStopTheFollowingOnes) {
    TOrbex driver;
    driver.ReceiveData("HP99999999999\r\nHP-5\r\nVP3\r\n");
    EXPECT_EQ(driver.hPos(), 0u);
    EXPECT_EQ(driver.vPos(), 3u);
    EXPECT_EQ(driver.receivedString(), "VP3");
}

TEST(ReplyEvents, RecStringComesFirstAndStillSeesThePreviousValue) {
    TOrbex driver;
    driver.setTag(42);
    driver.ReceiveData("HP5\r\n");
    QStringList log;
    driver.OnRecString = [&](QObject* sender, int tag) {
        EXPECT_EQ(sender, &driver);
        log << QStringLiteral("rec %1 %2 %3")
                   .arg(QString::fromLatin1(driver.receivedString()))
                   .arg(driver.hPos())
                   .arg(tag);
    };
    driver.OnHPOSchange = [&](QObject* sender, int tag) {
        EXPECT_EQ(sender, &driver);
        log << QStringLiteral("change %1 %2").arg(driver.hPos()).arg(tag);
    };
    // OnRecString runs before the value is stored, so it sees the old hPos 5. The change handler
    // then sees 128. Both get tag 42.
    driver.ReceiveData("HP128\r\nHP128\r\n");
    // An unchanged value raises the change event as well.
    EXPECT_EQ(
        log, QStringList({"rec HP128 5 42", "change 128 42", "rec HP128 128 42", "change 128 42"}));
}

struct StoredCase {
    const char* line;
    int index;
    quint32 stored;
};

class StoredValue : public ::testing::TestWithParam<StoredCase> {};

TEST_P(StoredValue, BooleansKeepTheLowEightBits) {
    const StoredCase c = GetParam();
    TOrbex driver;
    driver.ReceiveData(QByteArray(c.line) + "\r\n");
    EXPECT_EQ(driver.value(c.index), c.stored);
}

// One-byte parameters keep value mod 256: OVR256 gives 0, OVR257 gives 1, and $1FF (511) gives
// 255. hPos and freqMeasure keep the whole value.
INSTANTIATE_TEST_SUITE_P(Lines, StoredValue,
                         ::testing::Values(StoredCase{"OVR2", P::overscan, 2},
                                           StoredCase{"OVR256", P::overscan, 0},
                                           StoredCase{"OVR257", P::overscan, 1},
                                           StoredCase{"STBY$1FF", P::STADNBY, 255},
                                           StoredCase{"HP256", P::hPos, 256},
                                           StoredCase{"UNIT44928", P::freqMeasure, 44928}));

TEST(StoredValue, OverscanReadsTheStoredByte) {
    TOrbex driver;
    driver.ReceiveData("OVR2\r\n");
    EXPECT_EQ(driver.overscan(), 2);
}

// --- Cutting the received bytes into lines -----------------------------------

struct ChunkCase {
    const char* name;
    QList<QByteArray> chunks;
    QList<QByteArray> accepted;
};

class LineCutting : public ::testing::TestWithParam<ChunkCase> {};

TEST_P(LineCutting, AcceptsTheExpectedLines) {
    const ChunkCase c = GetParam();
    TOrbex driver;
    QList<QByteArray> accepted;
    driver.OnRecString = [&](QObject*, int) { accepted << driver.receivedString(); };
    for (const QByteArray& chunk : c.chunks)
        driver.ReceiveData(chunk);
    EXPECT_EQ(accepted, c.accepted);
}

// A line is kept across chunks while it is short. Eleven characters without a line end are thrown
// away. Noise of 23 characters loses two elevens, and the leftover "W" joins "HP5", which is then
// dropped. Lone CR or LF characters spoil the line they fall in.
INSTANTIATE_TEST_SUITE_P(
    Chunks, LineCutting,
    ::testing::Values(
        ChunkCase{"SplitReply", {"HP1", "28\r\n"}, {"HP128"}},
        ChunkCase{"TwoLinesInOneChunk", {"HP1\r\nVP2\r\n"}, {"HP1", "VP2"}},
        ChunkCase{"CrAndLfApart", {"HP128\r", "\n"}, {"HP128"}},
        ChunkCase{"NineCharactersAreSafe", {"HP1234567\r", "\n"}, {"HP1234567"}},
        ChunkCase{"LongLineWholeInOneChunk", {"HP123456789\r\n"}, {"HP123456789"}},
        ChunkCase{"ElevenWithoutLineEndAreLost", {"HP123456789", "\r\n", "VP1\r\n"}, {"VP1"}},
        // Ten characters and CR: the eleven go, the LF left behind spoils the next line.
        ChunkCase{"LfLeftBehind", {"HP12345678\r", "\n", "VP5\r\n", "VP6\r\n"}, {"VP6"}},
        ChunkCase{
            "LongNoiseIsCutInElevens", {"ABCDEFGHIJKLMNOPQRSTUVW", "HP5\r\nVP6\r\n"}, {"VP6"}},
        ChunkCase{"EmptyLines", {"\r\n\r\nHP5\r\n"}, {"HP5"}},
        ChunkCase{"StrayLineEnds", {"HP5\n\r\nHP6\r\r\nHP7\r\n"}, {"HP7"}}),
    [](const ::testing::TestParamInfo<ChunkCase>& info) { return info.param.name; });

// --- Handlers that send or run an event loop ---------------------------------

TEST(Reentrancy, NestedReceiveInsideAHandlerHandlesEachLineOnce) {
    TOrbex driver;
    QStringList order;
    driver.OnHPOSchange = [&](QObject*, int) {
        order << "HP";
        // Data received inside a handler queues behind the line still waiting, so HW is handled
        // after VP and each line only once.
        driver.ReceiveData("HW3\r\n"); // more data while VP2 still waits
    };
    driver.OnVPOSchange = [&](QObject*, int) { order << "VP"; };
    driver.OnHSIZchange = [&](QObject*, int) { order << "HW"; };
    driver.ReceiveData("HP1\r\nVP2\r\n");
    EXPECT_EQ(order, QStringList({"HP", "VP", "HW"}));
}

// The driver on the slave side of a pseudo-terminal; the test is the device.
class DriverOnLine : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(pty.isValid());
        // setPortName opens the slave end. The check that PortName reads back fails if the open
        // did not succeed.
        driver.setPortName(pty.slavePath());
        ASSERT_EQ(driver.PortName(), pty.slavePath());
        // The watchdog's first query goes out as soon as events run.
        ASSERT_EQ(pty.readAtLeast(1), "?");
    }
    // What the driver sent, without the watchdog's queries.
    QByteArray sent(int timeoutMs = 1000) { return pty.read(timeoutMs).replace("?", ""); }

    Pty pty;
    TOrbex driver;
};

// This process's descriptors on the file.
int descriptorsOn(const QString& path) {
    // Each entry of /proc/self/fd is a link to what the descriptor refers to. Links to the path,
    // or to the path marked deleted, are counted.
    const QDir fds(QStringLiteral("/proc/self/fd"));
    const QStringList links = fds.entryList(QDir::System | QDir::NoDotAndDotDot);
    return int(std::count_if(links.cbegin(), links.cend(), [&](const QString& fd) {
        // " (deleted)" follows once the pseudo-terminal is gone.
        const QString target = QFile::symLinkTarget(fds.filePath(fd));
        return target == path || target == path + " (deleted)";
    }));
}

// A hung-up line is let go before anyone hears of it, not at the next watchdog
// tick: a USB adapter replugged meanwhile gets its old name back, and no UUCP
// lock of ours is left on it.
TEST_F(DriverOnLine, LetsGoOfAHungUpLineAsSoonAsTheHangUpIsSeen) {
    const int open = descriptorsOn(pty.slavePath());
    const QString lock = QString::fromStdString(
        serial::UucpLock::files(pty.slavePath().toStdString(), serial::UucpLock::DefaultFolder)
            .front());
    // The lock file exists only when the default lock folder is writable for this process.
    EXPECT_EQ(QFile::exists(lock), ::access(serial::UucpLock::DefaultFolder, W_OK) == 0);
    int told = 0;
    int heldWhenTold = -1;
    bool lockedWhenTold = true;
    QObject context;
    // The context object disconnects the lambda when the test ends. Only the first notification is
    // recorded.
    QObject::connect(&driver, &TOrbex::portStateChanged, &context, [&] {
        if (told++ == 0) {
            heldWhenTold = descriptorsOn(pty.slavePath());
            lockedWhenTold = QFile::exists(lock);
        }
    });
    // Closing the master end hangs up the slave end the driver holds.
    pty.closeMaster();
    ASSERT_TRUE(waitFor([&] { return told > 0; }));
    // The driver's descriptor and lock must already be gone when portStateChanged is first
    // emitted.
    EXPECT_EQ(heldWhenTold, open - 1); // only the test's own descriptor is left
    EXPECT_FALSE(lockedWhenTold);
    EXPECT_EQ(driver.portKeeper().state(), PortKeeper::State::Waiting);
}

TEST_F(DriverOnLine, HandlersThatWritePropertiesSendAtOnce) {
    QList<quint32> seen;
    driver.OnHPOSchange = [&](QObject*, int) {
        seen << driver.hPos();
        // Each write goes out from inside the handler, so "1v" follows HP1 and "2v" follows HP2.
        // The later pumpEvents checks that no handler call repeats.
        driver.set_vPos(driver.hPos());
    };
    pty.write("HP1\r\nHP2\r\n");
    ASSERT_TRUE(waitFor([&] { return seen.size() == 2; }));
    EXPECT_EQ(sent(), "1v2v");
    pumpEvents(100);
    EXPECT_EQ(seen, (QList<quint32>{1, 2}));
}

TEST_F(DriverOnLine, NestedEventLoopInAHandlerSkipsAndRepeatsNothing) {
    QStringList order;
    driver.OnHPOSchange = [&](QObject*, int) {
        order << "HP";
        // The guard keeps a second HP from starting another nested loop.
        if (order.size() > 1)
            return;
        // HW3 is written while VP2 is still waiting. The nested loop runs until HW is handled or
        // 500 ms pass, and VP must still come before HW.
        pty.write("HW3\r\n");
        QEventLoop loop;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
            if (order.contains("HW"))
                loop.quit();
        });
        poll.start(5);
        QTimer::singleShot(500, &loop, &QEventLoop::quit);
        loop.exec();
    };
    driver.OnVPOSchange = [&](QObject*, int) { order << "VP"; };
    driver.OnHSIZchange = [&](QObject*, int) { order << "HW"; };
    pty.write("HP1\r\nVP2\r\n");
    ASSERT_TRUE(waitFor([&] { return order.contains("HW"); }));
    pumpEvents(200);
    EXPECT_EQ(order, QStringList({"HP", "VP", "HW"}));
}

// --- Type replies -------------------------------------------------------------

TEST_F(DriverOnLine, FirstRecognitionAsksForEverythingOnce) {
    struct Step {
        const char* reply;
        quint32 deviceType;
        bool devEvent;
        const char* sent;
    };
    // "#" goes out on DEV64 after the unknown start and again on DEV65 after DEV12 set the type to
    // 0, but not when one known type follows another. A repeated reply raises no change event.
    // DEV12 and a bare DEV both give type 0.
    const Step steps[] = {
        {"DEV64", 64, true, "#"}, {"DEV64", 64, false, ""}, {"DEV65", 65, true, ""},
        {"DEV12", 0, true, ""},   {"DEV65", 65, true, "#"}, {"DEV", 0, true, ""},
        {"DEV", 0, false, ""},
    };
    int devEvents = 0, recEvents = 0, otherSends = 0;
    driver.OnDEVchange = [&](QObject*, int) { ++devEvents; };
    driver.OnRecString = [&](QObject*, int) { ++recEvents; };
    driver.OnSentString = [&](QObject*, int) { otherSends += driver.sentString() != "?"; };
    for (const Step& step : steps) {
        const int devBefore = devEvents, recBefore = recEvents;
        pty.write(QByteArray(step.reply) + "\r\n");
        // Every reply raises OnRecString, even a repeated one, so the wait relies on that event
        // and not on the change event.
        ASSERT_TRUE(waitFor([&] { return recEvents == recBefore + 1; })) << step.reply;
        EXPECT_EQ(driver.deviceType(), step.deviceType) << step.reply;
        EXPECT_EQ(devEvents - devBefore, step.devEvent ? 1 : 0) << step.reply;
        EXPECT_EQ(sent(200), QByteArray(step.sent)) << step.reply;
    }
    // "#" goes out directly: it is not a command of sentString.
    EXPECT_EQ(otherSends, 0);
    EXPECT_NE(driver.sentString(), "#");
}

// --- Setters and raw text -----------------------------------------------------

struct WriteCase {
    const char* name;
    std::function<void(TOrbex&)> write;
    const char* wire;
};

// Adds parameters to the line fixture, so each write case runs against an open pseudo-terminal.
class PropertyWrites : public DriverOnLine, public ::testing::WithParamInterface<WriteCase> {};

TEST_P(PropertyWrites, SendValueAndCodeAndLeaveTheCopy) {
    const WriteCase c = GetParam();
    int sentEvents = 0;
    driver.OnSentString = [&](QObject*, int) { ++sentEvents; };
    c.write(driver);
    EXPECT_EQ(sent(), QByteArray(c.wire));
    EXPECT_EQ(driver.sentString(), QByteArray(c.wire));
    EXPECT_EQ(sentEvents, 1);
    // Writing sends a command but stores nothing: values change only with a reply.
    for (int i = 0; i < CommandTable::ParameterCount; ++i)
        EXPECT_EQ(driver.value(i), 0u) << i;
}

// The wire form is the value followed by the command code. deletcentememo sends a value of 7 as 1,
// while lockings sends 2 as given. addrdbg takes the largest 32-bit value.
INSTANTIATE_TEST_SUITE_P(
    Setters, PropertyWrites,
    ::testing::Values(
        WriteCase{"hPos", [](TOrbex& d) { d.set_hPos(200); }, "200h"},
        WriteCase{"zhPos", [](TOrbex& d) { d.set_zhPos(0); }, "0H"},
        WriteCase{"STADNBY", [](TOrbex& d) { d.set_STADNBY(true); }, "1ZZ"},
        WriteCase{"factoryReset", [](TOrbex& d) { d.set_factoryReset(false); }, "0Y"},
        WriteCase{"freeze", [](TOrbex& d) { d.set_freeze(false); }, "0z"},
        WriteCase{"genlockwanted", [](TOrbex& d) { d.set_genlockwanted(1); }, "1GR"},
        WriteCase{"addrdbg", [](TOrbex& d) { d.set_addrdbg(4294967295LL); }, "4294967295@"},
        WriteCase{"deletcentememo", [](TOrbex& d) { d.writeValue(P::deletcentememo, 7); }, "1ye"},
        WriteCase{"lockings", [](TOrbex& d) { d.writeValue(P::lockings, 2); }, "2yl"}),
    [](const ::testing::TestParamInfo<WriteCase>& info) { return info.param.name; });

TEST_F(DriverOnLine, RefusedWritesSendNothing) {
    driver.setSentString("before");
    // Values outside 0 to 4294967295, the read-only freqMeasure, and indexes -1 and ParameterCount
    // all throw ERangeError. Nothing goes out, and sentString stays "before".
    EXPECT_THROW(driver.set_hPos(-1), ERangeError);
    EXPECT_THROW(driver.set_hPos(4294967296LL), ERangeError);
    EXPECT_THROW(driver.writeValue(P::freqMeasure, 1), ERangeError); // read-only
    EXPECT_THROW(driver.writeValue(CommandTable::ParameterCount, 1), ERangeError);
    EXPECT_THROW(driver.writeValue(-1, 1), ERangeError);
    EXPECT_EQ(sent(300), "");
    EXPECT_EQ(driver.sentString(), "before");
}

TEST_F(DriverOnLine, SendRawSendsTheTextAsItStands) {
    driver.setSentString("before");
    int sentEvents = 0;
    driver.OnSentString = [&](QObject*, int) { ++sentEvents; };
    // SendRaw sends the text unchanged and leaves sentString and OnSentString alone.
    driver.SendRaw("12h\r\n#x");
    EXPECT_EQ(sent(), "12h\r\n#x");
    EXPECT_EQ(driver.sentString(), "before");
    EXPECT_EQ(sentEvents, 0);
}

TEST_F(DriverOnLine, ValueReadsOnlyChangeWithTheReply) {
    driver.set_hPos(200);
    EXPECT_EQ(sent(), "200h");
    EXPECT_EQ(driver.hPos(), 0u);
    pty.write("HP200\r\n");
    ASSERT_TRUE(waitFor([&] { return driver.hPos() == 200; }));
}

// With no port open, a write still sets sentString and raises its event.
TEST(ClosedPort, WritesStillSetSentString) {
    TOrbex driver;
    int sentEvents = 0;
    driver.OnSentString = [&](QObject*, int) { ++sentEvents; };
    driver.set_hPos(5);
    EXPECT_EQ(driver.sentString(), "5h");
    EXPECT_EQ(sentEvents, 1);
}

TEST(ClosedPort, AMissingPortLeavesPortNameEmpty) {
    TOrbex driver;
    // A path that does not exist raises nothing; it only leaves PortName empty. An empty name
    // afterwards also leaves PortName empty.
    EXPECT_NO_THROW(driver.setPortName(QStringLiteral("/nonexistent/ttyORBEX")));
    EXPECT_TRUE(driver.PortName().isEmpty());
    // And a good port after it still opens.
    Pty pty;
    driver.setPortName(pty.slavePath());
    EXPECT_EQ(driver.PortName(), pty.slavePath());
    driver.setPortName(QString());
    EXPECT_TRUE(driver.PortName().isEmpty());
}

// --- Watchdog -----------------------------------------------------------------

// Records when the watchdog's queries and the device-type events happen.
struct WatchdogLog {
    // Both handlers time their entries against the same clock. A query entry records the device
    // type known when the "?" went out.
    explicit WatchdogLog(TOrbex& driver) {
        clock.start();
        driver.OnSentString = [this, &driver](QObject*, int) {
            if (driver.sentString() == "?")
                entries << Entry{clock.elapsed(), "?", driver.deviceType()};
        };
        driver.OnDEVchange = [this, &driver](QObject*, int) {
            entries << Entry{clock.elapsed(), "DEV", driver.deviceType()};
        };
    }
    struct Entry {
        qint64 at;
        QByteArray what;
        quint32 deviceType;
    };
    qsizetype queries() const {
        return std::count_if(entries.begin(), entries.end(),
                             [](const Entry& e) { return e.what == "?"; });
    }
    QElapsedTimer clock;
    QList<Entry> entries;
};

TEST(Watchdog, AsksAtOnceThenEveryTwoSecondsOfQuiet) {
    TOrbex driver;
    WatchdogLog log(driver);
    // Waits up to 30 s for six queries.
    ASSERT_TRUE(waitFor([&] { return log.queries() >= 6; }, 30000));
    EXPECT_LT(log.entries[0].at, 1500); // well before a whole period
    QList<qint64> gaps;
    for (int i = 1; i < 6; ++i) {
        gaps << log.entries[i].at - log.entries[i - 1].at;
        // Each gap lies between 1900 and 6000 ms, which leaves room for a loaded machine.
        EXPECT_GE(gaps.last(), 1900);
        EXPECT_LE(gaps.last(), 6000);
    }
    // The period itself: a busy machine delays single ticks, but never makes
    // a precise timer fire early, so the median gap sits at 2000 ms.
    std::sort(gaps.begin(), gaps.end());
    // gaps[2] is the median of the five sorted gaps.
    EXPECT_GE(gaps[2], 1995);
    EXPECT_LE(gaps[2], 2150);
}

// A short period for the tests of what the watchdog does; the test above
// keeps the real one.
constexpr std::chrono::milliseconds ShortPeriod{300};

TEST(Watchdog, ArrivingBytesPostponeTheQuery) {
    TOrbex driver(nullptr, ShortPeriod);
    WatchdogLog log(driver);
    ASSERT_TRUE(waitFor([&] { return log.queries() == 1; }));
    // Bytes every tenth of a period for five periods. A stalled machine may
    // let a query through, but never one sooner than a period after a byte.
    QList<qint64> feeds;
    // Feeds a byte every 30 ms for 1500 ms after the first query.
    while (log.clock.elapsed() < log.entries[0].at + 5 * ShortPeriod.count()) {
        driver.ReceiveData("X");
        feeds << log.clock.elapsed();
        pumpEvents(int(ShortPeriod.count() / 10));
    }
    const qint64 lastFeed = feeds.last();
    // Once the line is quiet, the queries resume.
    ASSERT_TRUE(waitFor([&] { return log.entries.last().at > lastFeed; }, 10000));
    for (const auto& query : log.entries.mid(1)) {
        // upper_bound finds the first feed after the query, so the entry before it is the last
        // feed at or before the query. ASSERT_NE makes sure such a feed exists.
        const auto before = std::upper_bound(feeds.begin(), feeds.end(), query.at);
        ASSERT_NE(before, feeds.begin());
        // The 5 ms margin allows for rounding in the millisecond clock.
        EXPECT_GE(query.at - *(before - 1), ShortPeriod.count() - 5);
    }
    EXPECT_LT(log.queries(), 5); // not one per period all along
}

TEST(Watchdog, ASilentDeviceIsLostAtTheSecondTick) {
    TOrbex driver(nullptr, ShortPeriod);
    WatchdogLog log(driver);
    ASSERT_TRUE(waitFor([&] { return log.queries() == 1; }));
    // Known type 64 arrives just after the first query. No byte follows it.
    driver.ReceiveData("DEV64\r\n");
    const qint64 lastByte = log.clock.elapsed();
    ASSERT_TRUE(waitFor([&] { return log.entries.size() >= 5; }, 15000));

    // Known, then a query that keeps it, then the loss before the next query.
    QList<QByteArray> kinds;
    for (const auto& e : log.entries)
        kinds << e.what + QByteArray::number(e.deviceType);
    EXPECT_EQ(kinds.mid(0, 5), (QList<QByteArray>{"?0", "DEV64", "?64", "DEV0", "?0"}));
    const qint64 lostAfter = log.entries[3].at - lastByte;
    // The type is lost no sooner than two periods after the last byte: 2 × 300 - 10 = 590 ms.
    EXPECT_GE(lostAfter, 2 * ShortPeriod.count() - 10);
    EXPECT_LE(lostAfter, 10000);

    // Later ticks raise nothing more.
    ASSERT_TRUE(waitFor([&] { return log.queries() == 4; }, 10000));
    // After four queries the log holds exactly six entries: the two DEV events and the four
    // queries. No further DEV0 event is raised.
    EXPECT_EQ(log.entries.size(), 6);
}

} // namespace
