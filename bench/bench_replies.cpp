// SPDX-License-Identifier: GPL-3.0-or-later
// Reply lines per second through the driver, alone and end to end from the
// emulator over a pseudo-terminal, each also as a multiple of what a 9600-baud
// line can carry.
#include "DevsimProcess.h"
#include "EmulatedDevice.h"
#include "Orbex_d.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <benchmark/benchmark.h>

namespace {

// 9600 baud at 10 bits a character, 11 characters a reply line: about 87.3
// lines a second.
constexpr double LineRate = 9600.0 / 10 / 11;

// Reports the lines handled in the measured wall-clock time, per second and
// as a multiple of the line rate.
void countLines(benchmark::State& state, qint64 lines, const QElapsedTimer& clock) {
    const double perSecond = double(lines) * 1e9 / double(qMax<qint64>(1, clock.nsecsElapsed()));
    state.counters["lines_per_s"] = perSecond;
    state.counters["x_9600_baud"] = perSecond / LineRate;
}

// Parsing, storing and raising events: the chunk that answers "#".
void DriverReplies(benchmark::State& state) {
    TOrbex driver;
    qint64 events = 0;
    for (int i = 0; i < CommandTable::ParameterCount; ++i)
        driver.changeEvent(i) = [&events](QObject*, int) { ++events; };
    driver.OnRecString = [&events](QObject*, int) { ++events; };
    const QByteArray chunk = EmulatedDevice(64).allReplies();
    QElapsedTimer clock;
    clock.start();
    for (auto _ : state)
        driver.ReceiveData(chunk);
    countLines(state, state.iterations() * CommandTable::ParameterCount, clock);
    benchmark::DoNotOptimize(events);
}
BENCHMARK(DriverReplies);

// The emulator, unpaced, answers "#" through a pseudo-terminal and the serial
// port's worker to the driver.
void EndToEndReplies(benchmark::State& state) {
    DevsimProcess devsim;
    if (!devsim.start()) {
        state.SkipWithError("orbex-devsim did not start");
        return;
    }
    TOrbex driver;
    qint64 lines = 0;
    driver.OnRecString = [&lines](QObject*, int) { ++lines; };
    driver.setPortName(devsim.slavePath());
    if (driver.PortName().isEmpty()) {
        state.SkipWithError("cannot open the emulator's line");
        return;
    }
    auto waitForLines = [&lines](qint64 target) {
        QDeadlineTimer deadline(10000);
        while (lines < target && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        return lines >= target;
    };
    // The device is recognised and reports everything once.
    if (!waitForLines(1 + CommandTable::ParameterCount)) {
        state.SkipWithError("the emulator does not answer");
        return;
    }
    qint64 counted = 0;
    QElapsedTimer clock;
    clock.start();
    for (auto _ : state) {
        const qint64 before = lines;
        driver.SendRaw(CommandTable::RefreshRequest);
        if (!waitForLines(before + CommandTable::ParameterCount)) {
            state.SkipWithError("replies stopped");
            return;
        }
        counted += lines - before;
    }
    countLines(state, counted, clock);
}
BENCHMARK(EndToEndReplies)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
