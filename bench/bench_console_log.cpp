// SPDX-License-Identifier: GPL-3.0-or-later
// Logging reply lines in the debug console: the time a line takes should not
// grow with the lines already in the log; the memory a line costs, the memory
// Clear gives back, and how soon a click is handled while lines flood in.
#include "Debug.h"
#include "LogView.h"
#include "Orbex_d.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <unistd.h>

namespace {

// A reply line at 9600 baud, 8N1: "UNIT44928\r\n" is 11 bytes, 11.5 ms.
constexpr double LineRatePerSecond = 9600.0 / 10 / 11;

qint64 residentBytes() {
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toLongLong() * sysconf(_SC_PAGESIZE) : 0;
}

// The log already holds range(0) lines; each iteration logs 100 more.
void ConsoleLog(benchmark::State& state) {
    TOrbex driver;
    TForm_debug console(&driver);
    console.show();
    for (int i = 0; i < state.range(0); ++i)
        driver.ReceiveData("HP128\r\n");
    QApplication::processEvents();
    const QByteArray chunk = QByteArray("UNIT44928\r\n").repeated(100);
    for (auto _ : state) {
        driver.ReceiveData(chunk);
        QApplication::processEvents();
    }
    state.SetItemsProcessed(state.iterations() * 100);
}
BENCHMARK(ConsoleLog)->Arg(0)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);

// A million lines in the shown console, the value views included, with and
// without arrival times: the memory each line costs, and what Clear returns.
void ConsoleLogMemory(benchmark::State& state) {
    constexpr int Lines = 1000000;
    for (auto _ : state) {
        TOrbex driver;
        TForm_debug console(&driver);
        console.arrivalTimesAction->setChecked(state.range(0) != 0);
        console.show();
        QApplication::processEvents();
        const qint64 before = residentBytes();
        const QByteArray chunk = QByteArray("UNIT44928\r\nHP128\r\nDEV64\r\n").repeated(1000);
        for (int i = 0; i < Lines / 3000; ++i) {
            driver.ReceiveData(chunk);
            QApplication::processEvents();
        }
        const qint64 full = residentBytes();
        console.BitBtn_clear->click();
        QApplication::processEvents();
        const qint64 cleared = residentBytes();
        const int logged = Lines / 3000 * 3000;
        state.counters["bytes_per_line"] = double(full - before) / logged;
        state.counters["MB_logged"] = double(full - before) / 1e6;
        state.counters["MB_left_after_clear"] = double(cleared - before) / 1e6;
    }
}
BENCHMARK(ConsoleLogMemory)
    ->ArgName("arrival_times")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// Lines arrive at 60 times the line rate in batches, as the event loop
// reads them; a click posted to a console button is timed until handled.
void ConsoleClickDuringFlood(benchmark::State& state) {
    TOrbex driver;
    TForm_debug console(&driver);
    console.show();
    constexpr int TickMs = 10;
    const int perTick = int(60 * LineRatePerSecond * TickMs / 1000) + 1;
    const QByteArray batch = QByteArray("UNIT44928\r\n").repeated(perTick);
    QTimer flood;
    QObject::connect(&flood, &QTimer::timeout, &flood, [&] { driver.ReceiveData(batch); });
    flood.start(TickMs);
    QPushButton* button = console.BitBtn_clear;
    QElapsedTimer clock;
    qint64 handledAt = -1;
    QObject::connect(button, &QPushButton::clicked, button,
                     [&] { handledAt = clock.nsecsElapsed(); });
    std::vector<double> latencies;
    for (auto _ : state) {
        // A second of flood first, so the log is long when the click comes.
        QElapsedTimer warm;
        warm.start();
        while (warm.elapsed() < 1000)
            QApplication::processEvents(QEventLoop::AllEvents, 50);
        handledAt = -1;
        const QPointF centre = QRectF(button->rect()).center();
        clock.start();
        for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease})
            QApplication::postEvent(
                button,
                new QMouseEvent(type, centre, button->mapToGlobal(centre), Qt::LeftButton,
                                type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                                Qt::NoModifier));
        while (handledAt < 0 && clock.elapsed() < 5000)
            QApplication::processEvents(QEventLoop::AllEvents, 50);
        latencies.push_back(double(handledAt) / 1e6);
        state.SetIterationTime(double(handledAt) / 1e9);
    }
    flood.stop();
    std::sort(latencies.begin(), latencies.end());
    state.counters["click_ms_max"] = latencies.back();
    state.counters["click_ms_median"] = latencies[latencies.size() / 2];
    state.counters["lines_per_s_in_flood"] = 60 * LineRatePerSecond;
}
BENCHMARK(ConsoleClickDuringFlood)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("ORBEX remote control"));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
