// SPDX-License-Identifier: GPL-3.0-or-later
// How soon the driver is back on a port that returns: the emulator is
// unplugged and plugged back (SIGUSR2) 20 times; each time, from the moment
// its link is there again to the driver's reopen, which sends the first query
// at once. Median and maximum in milliseconds.
#include "DevsimProcess.h"
#include "Orbex_d.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <csignal>

namespace {

constexpr int Replugs = 20;
constexpr int UnpluggedMs = 300;

// Runs events until the condition holds; false after the time is up.
template <class Condition> bool runUntil(Condition condition, int timeoutMs) {
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        QThread::usleep(200);
    }
    return true;
}

void BM_ReconnectAfterReplug(benchmark::State& state) {
    QTemporaryDir dir;
    const QString link = dir.filePath("ttyORBEX");
    qputenv("XDG_CONFIG_HOME", dir.filePath("config").toLocal8Bit());
    DevsimProcess devsim({"--link", link, "--unplugged-for", QString::number(UnpluggedMs)});
    if (!devsim.start()) {
        state.SkipWithError("the emulator did not start");
        return;
    }
    TOrbex driver;
    driver.setPortName(link);
    auto open = [&] { return driver.portKeeper().state() == PortKeeper::State::Open; };
    QList<double> delays;
    for (auto _ : state) {
        for (int i = 0; i < Replugs; ++i) {
            devsim.signal(SIGUSR2);
            if (!runUntil([&] { return !open(); }, 5000) ||
                !runUntil([&] { return QFileInfo(link).isSymLink(); }, 10000)) {
                state.SkipWithError("the emulator did not replug");
                return;
            }
            QElapsedTimer back;
            back.start();
            if (!runUntil(open, 10000)) {
                state.SkipWithError("the driver did not reopen");
                return;
            }
            delays << double(back.nsecsElapsed()) / 1e6;
        }
    }
    std::sort(delays.begin(), delays.end());
    state.counters["median_ms"] = delays[delays.size() / 2];
    state.counters["max_ms"] = delays.last();
}
BENCHMARK(BM_ReconnectAfterReplug)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
