// SPDX-License-Identifier: GPL-3.0-or-later
// The whole window against the emulator unplugged and plugged back: the port
// comes back by itself, and waiting for it costs no CPU.
#include "DevsimProcess.h"
#include "Orbex_d.h"
#include "Unit_About.h"
#include "Unit_Orbex.h"
#include "Wait.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QLabel>
#include <QTemporaryDir>
#include <QTimer>
#include <ctime>
#include <gtest/gtest.h>

namespace {

double processCpuSeconds() {
    timespec t{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// Runs the event loop, sleeping in it, for the given time.
void idle(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

TEST(Reconnect, TheDeviceIsConnectedAgainAfterTheAdapterCameBackAndTheWaitIsIdle) {
    constexpr int UnpluggedMs = 4000;
    QTemporaryDir dir;
    const QString link = dir.filePath("ttyORBEX");
    qputenv("XDG_CONFIG_HOME", dir.filePath("config").toLocal8Bit());
    qputenv("ORBEX_COM1", link.toLocal8Bit());
    DevsimProcess devsim({"--link", link, "--replug-after", "3000", "--unplugged-for",
                          QString::number(UnpluggedMs)});
    ASSERT_TRUE(devsim.start());

    Form1 = new TForm1; // with its timers running, as in the program
    Form_About = new TForm_About;
    TForm1& form = *Form1;
    form.COM1Click();
    QStringList connection; // the changes of the connection state, in order
    auto watch = [&] {
        const QString state = form.DeviceKnown ? "connected" : "not connected";
        if (connection.isEmpty() || connection.last() != state)
            connection << state;
        return state;
    };
    // Every change is seen, however short: the port may be back within
    // milliseconds, and the window is "not connected" only until the first reply.
    const TqmNotifyEvent windowHandler = form.Orbex_D->OnDEVchange;
    form.Orbex_D->OnDEVchange = [&](QObject* sender, int tag) {
        windowHandler(sender, tag);
        watch();
    };
    EXPECT_TRUE(waitFor([&] { return watch() == "connected"; }, 10000));

    // Unplugged: the port waits.
    ASSERT_TRUE(waitFor([&] { return !QFileInfo(link).isSymLink(); }, 10000));
    EXPECT_TRUE(waitFor(
        [&] { return form.Orbex_D->portKeeper().state() == PortKeeper::State::Waiting; }, 5000));
    EXPECT_TRUE(form.StatusPanels[2]->toolTip().contains("Waiting for the port"))
        << form.StatusPanels[2]->toolTip().toStdString();
    const double before = processCpuSeconds();
    QElapsedTimer away;
    away.start();
    idle(UnpluggedMs / 2);
    const double cpu = processCpuSeconds() - before;
    // Idle is a few milliseconds; a loop on the dead line would take it all.
    EXPECT_LT(cpu, 0.25 * double(away.elapsed()) / 1000) << cpu << " s of CPU";

    // Plugged back: connected again by itself within a few seconds.
    ASSERT_TRUE(waitFor([&] { return watch() != "" && QFileInfo(link).isSymLink(); }, 10000));
    QElapsedTimer back;
    back.start();
    EXPECT_TRUE(waitFor([&] { return watch() == "connected" && connection.size() >= 4; }, 15000));
    EXPECT_LT(back.elapsed(), 8000);
    EXPECT_EQ(connection,
              (QStringList{"not connected", "connected", "not connected", "connected"}));
    EXPECT_EQ(form.Orbex_D->portKeeper().state(), PortKeeper::State::Open);
    EXPECT_EQ(form.Orbex_D->PortName(), "com1");

    delete Form_About;
    Form_About = nullptr;
    delete Form1;
    Form1 = nullptr;
    qunsetenv("ORBEX_COM1");
}

} // namespace
