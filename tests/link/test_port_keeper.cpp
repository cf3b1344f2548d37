#include "ComPort.h"
#include "PortKeeper.h"
#include "Pty.h"
#include "Wait.h"

#include <QFile>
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

} // namespace
