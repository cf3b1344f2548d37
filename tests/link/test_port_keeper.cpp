// SPDX-License-Identifier: GPL-3.0-or-later
#include "ComPort.h"
#include "PortKeeper.h"
#include "Pty.h"
#include "Wait.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The port is chosen by a symlink, as a by-id name or the emulator's --link
// is; the test plugs and unplugs by making and removing it.
class Keeper : public ::testing::Test {
protected:
    void plug(const Pty& pty) {
        QFile::remove(link);
        ASSERT_TRUE(QFile::link(pty.slavePath(), link));
    }

    QTemporaryDir dir;
    const QString link = dir.filePath("ttyUSB0");
    TComPort port;
    PortKeeper keeper{port};
};

TEST_F(Keeper, WaitsForAnAbsentPortAndOpensItWhenItComes) {
    EXPECT_FALSE(keeper.choose(link));
    EXPECT_EQ(keeper.state(), PortKeeper::State::Waiting);
    EXPECT_TRUE(keeper.problem().contains("not plugged in"));
    EXPECT_TRUE(keeper.stateText().contains("Waiting for the port"));
    EXPECT_FALSE(keeper.retry()); // still absent

    Pty pty;
    plug(pty);
    EXPECT_TRUE(keeper.retry());
    EXPECT_EQ(keeper.state(), PortKeeper::State::Open);
    EXPECT_TRUE(port.Opened());
    EXPECT_EQ(keeper.problem(), QString());
    EXPECT_FALSE(keeper.retry()); // open: nothing to do
}

TEST_F(Keeper, ReopensAPortWhoseLineWentAwayOnceItIsBack) {
    auto first = std::make_unique<Pty>();
    plug(*first);
    ASSERT_TRUE(keeper.choose(link));
    first->closeMaster(); // unplugged
    QFile::remove(link);
    ASSERT_TRUE(waitFor([&] { return port.lineGone(); }));
    EXPECT_EQ(keeper.state(), PortKeeper::State::Waiting);
    EXPECT_TRUE(keeper.problem().contains("went away"));
    EXPECT_FALSE(keeper.retry());
    EXPECT_FALSE(port.Opened()); // the dead line is let go

    Pty second; // plugged back: a new line behind the same name
    plug(second);
    EXPECT_TRUE(keeper.retry());
    port.Send("?");
    EXPECT_EQ(second.read(), "?");
}

TEST_F(Keeper, ChoosingNoPortClosesAndStopsWaiting) {
    Pty pty;
    plug(pty);
    ASSERT_TRUE(keeper.choose(link));
    EXPECT_TRUE(keeper.choose(QString()));
    EXPECT_FALSE(port.Opened());
    EXPECT_EQ(keeper.state(), PortKeeper::State::NoPort);
    EXPECT_FALSE(keeper.retry());
}

// A pty standing in for a tty the kernel's console is on: a fake
// /proc/consoles names it.
class ConsoleKeeper : public Keeper {
protected:
    void SetUp() override {
        plug(pty);
        QDir().mkpath(dir.filePath("proc"));
        QFile consoles(dir.filePath("proc/consoles"));
        ASSERT_TRUE(consoles.open(QIODevice::WriteOnly));
        consoles.write(QFileInfo(pty.slavePath()).fileName().toUtf8() + " -W- (EC p a) 4:64\n");
    }
    Pty pty;
    PortKeeper consoleKeeper{port, PortResolver(),
                             ConsoleTtys(dir.filePath("sys"), dir.filePath("proc"))};
};

TEST_F(ConsoleKeeper, OpensTheConsoleOnlyWhenTheUserChoseItInThisRun) {
    EXPECT_FALSE(consoleKeeper.choose(link)); // restored from the settings, or the default
    EXPECT_FALSE(port.Opened());
    EXPECT_EQ(consoleKeeper.state(), PortKeeper::State::Waiting);
    EXPECT_TRUE(consoleKeeper.problem().contains("system console"))
        << consoleKeeper.problem().toStdString();
    EXPECT_FALSE(consoleKeeper.retry());
    EXPECT_FALSE(port.Opened());

    EXPECT_TRUE(consoleKeeper.choose(link, PortKeeper::Choice::ByUser));
    EXPECT_TRUE(port.Opened());
    // Chosen once, it is the user's for the rest of the run.
    EXPECT_TRUE(consoleKeeper.choose(QString()));
    EXPECT_TRUE(consoleKeeper.choose(link));
}

// The promise to connect by itself is made once, and only for an absent port:
// a busy one needs its holder to let go.
TEST_F(Keeper, PromisesToConnectByItselfOnlyForAnAbsentPort) {
    EXPECT_FALSE(keeper.choose(link));
    EXPECT_EQ(keeper.stateText().count("as soon as it is there"), 1)
        << keeper.stateText().toStdString();

    Pty pty;
    plug(pty);
    // Another port holding the line, as another program would.
    const auto holder = std::make_unique<TComPort>();
    holder->setPort(link);
    holder->Open();
    EXPECT_FALSE(keeper.retry());
    EXPECT_TRUE(keeper.problem().contains("busy")) << keeper.problem().toStdString();
    EXPECT_FALSE(keeper.stateText().contains("as soon as")) << keeper.stateText().toStdString();
}

// The map is handed in; a new map moves the chosen name to its new device.
TEST_F(Keeper, FollowsTheMapItIsGiven) {
    Pty first, second;
    PortMap map(dir.filePath("ports.ini"));
    map.assign(3, first.slavePath());
    PortKeeper mapped(port, PortResolver(map));
    ASSERT_TRUE(mapped.choose("com3"));
    EXPECT_EQ(mapped.path(), first.slavePath());
    EXPECT_FALSE(mapped.setMap(map)); // the same map: the line stays
    map.assign(3, second.slavePath());
    EXPECT_TRUE(mapped.setMap(map));
    EXPECT_EQ(mapped.path(), second.slavePath());
    EXPECT_EQ(mapped.state(), PortKeeper::State::Open);
    port.Send("?");
    EXPECT_EQ(second.read(), "?");
    EXPECT_FALSE(
        QFile::exists(dir.filePath("ports.ini"))); // nothing read or written behind its back
}

} // namespace
