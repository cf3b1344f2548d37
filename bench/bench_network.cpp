// SPDX-License-Identifier: GPL-3.0-or-later
// How soon the driver is back on a network line once its server accepts
// again: from the server's listen() to the first "?" it receives, after the
// server was away for a given time (the reconnect back-off grows meanwhile).
// And what a network line costs: orbexctl dump against the paced emulator on
// its pty, through ser2net (raw TCP and RFC 2217), and served by the
// emulator itself on TCP.
#include "DevsimProcess.h"
#include "Orbex_d.h"
#include "Ser2net.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QThread>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Runs the event loop until the condition holds; false after 20 s.
template <class Condition> bool pumpUntil(Condition condition) {
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > 20000)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    }
    return true;
}

// A listening socket on a fixed port of 127.0.0.1 (0: any free one).
int listenOn(int& port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    const int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(std::uint16_t(port));
    socklen_t size = sizeof address;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), size) != 0 || ::listen(fd, 4) != 0) {
        ::close(fd);
        return -1;
    }
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
    port = ntohs(address.sin_port);
    return fd;
}

// Accepts a client and waits for its first "?".
bool firstQuestion(int listener, int& client) {
    return pumpUntil([&] {
        if (client < 0) {
            client = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
            return false;
        }
        char byte = 0;
        return ::recv(client, &byte, 1, 0) == 1 && byte == '?';
    });
}

void ReconnectAfterServerReturns(benchmark::State& state) {
    int port = 0;
    int listener = listenOn(port);
    int client = -1;
    TOrbex driver;
    driver.setPortName(QStringLiteral("tcp://127.0.0.1:%1").arg(port));
    if (!firstQuestion(listener, client)) {
        state.SkipWithError("no first connection");
        return;
    }
    double total = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ::close(client);
        ::close(listener);
        client = -1;
        pumpUntil([&] { return driver.portKeeper().state() == PortKeeper::State::Waiting; });
        QElapsedTimer away;
        away.start();
        pumpUntil([&] { return away.elapsed() >= state.range(0); });
        QElapsedTimer back;
        back.start();
        listener = listenOn(port);
        state.ResumeTiming();
        if (listener < 0 || !firstQuestion(listener, client)) {
            state.SkipWithError("the driver did not come back");
            return;
        }
        total += double(back.nsecsElapsed()) / 1e6;
    }
    state.counters["back_ms"] = total / double(state.iterations());
    ::close(client);
    ::close(listener);
}
BENCHMARK(ReconnectAfterServerReturns)
    ->Arg(0)
    ->Arg(3000)
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

enum class Route { Pty, Ser2netTcp, Ser2netRfc2217, DevsimListen };

// One whole orbexctl dump; false when it failed.
bool dump(const QString& port) {
    QProcess process;
    process.start(QDir(QFileInfo(DevsimProcess::program()).path()).filePath("orbexctl"),
                  {"--port", port, "dump"});
    return process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
}

void PacedDumpBy(benchmark::State& state) {
    const auto route = Route(state.range(0));
    QStringList arguments{"--pace"};
    if (route == Route::DevsimListen)
        arguments << "--listen"
                  << "127.0.0.1:0";
    DevsimProcess devsim(arguments);
    Ser2net ser2net;
    if (!devsim.start()) {
        state.SkipWithError("orbex-devsim did not start");
        return;
    }
    QString port = devsim.slavePath();
    if (route == Route::Ser2netTcp || route == Route::Ser2netRfc2217) {
        if (Ser2net::program().isEmpty()) {
            state.SkipWithError("ser2net is not installed");
            return;
        }
        const int line = ser2net.add(route == Route::Ser2netTcp ? "tcp" : "telnet(rfc2217)", port);
        if (!ser2net.start()) {
            state.SkipWithError("ser2net did not start");
            return;
        }
        port = ser2net.name(line);
    }
    for (auto _ : state)
        if (!dump(port)) {
            state.SkipWithError("dump failed");
            return;
        }
}
BENCHMARK(PacedDumpBy)
    ->ArgName("route") // 0 pty, 1 ser2net tcp, 2 ser2net rfc2217, 3 orbex-devsim --listen
    ->DenseRange(0, 3)
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace
