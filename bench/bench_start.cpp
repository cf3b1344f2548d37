// SPDX-License-Identifier: GPL-3.0-or-later
// From process start to the first byte on the line: orbex-remote (its first
// device-type query) beside a bare Qt Widgets window that writes one byte,
// both on a fresh pseudo-terminal, in a fresh folder, alternately.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace {

// Milliseconds from starting the program until a byte arrives, or -1.
double firstByteMs(const QString& program) {
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0)
        return -1;
    termios raw{};
    const QByteArray slave(ptsname(master));
    tcgetattr(master, &raw);
    cfmakeraw(&raw);
    tcsetattr(master, TCSANOW, &raw);
    QTemporaryDir folder;
    QProcess process;
    process.setWorkingDirectory(folder.path());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (int n = 1; n <= 10; ++n)
        env.insert(QStringLiteral("ORBEX_COM%1").arg(n), QString::fromLocal8Bit(slave));
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer clock;
    clock.start();
    process.start(program, {});
    double ms = -1;
    pollfd wait{master, POLLIN, 0};
    while (clock.elapsed() < 10000) {
        if (::poll(&wait, 1, 10) > 0 && (wait.revents & POLLIN)) {
            ms = double(clock.nsecsElapsed()) / 1e6;
            break;
        }
    }
    process.kill();
    process.waitForFinished();
    ::close(master);
    return ms;
}

QString binary(const char* name) {
    return QDir(QCoreApplication::applicationDirPath()).filePath(QString::fromLatin1(name));
}

// Both programs, alternately, so that the machine's load falls on both alike.
void StartToFirstQuery(benchmark::State& state) {
    std::vector<double> program, floor;
    for (auto _ : state) {
        floor.push_back(firstByteMs(binary("orbex-bench-minimal-window")));
        program.push_back(firstByteMs(binary("orbex-remote")));
        state.SetIterationTime(program.back() / 1000);
    }
    std::sort(program.begin(), program.end());
    std::sort(floor.begin(), floor.end());
    const double median = program[program.size() / 2];
    const double floorMedian = floor[floor.size() / 2];
    state.counters["program_ms_median"] = median;
    state.counters["minimal_window_ms_median"] = floorMedian;
    state.counters["ratio"] = median / floorMedian;
}
BENCHMARK(StartToFirstQuery)->Iterations(20)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
