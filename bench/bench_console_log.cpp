// SPDX-License-Identifier: GPL-3.0-or-later
// Logging reply lines in the debug console: the time a line takes should not
// grow with the lines already in the log, which has no limit.
#include "Debug.h"
#include "Orbex_d.h"

#include <QApplication>
#include <benchmark/benchmark.h>

namespace {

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
