// SPDX-License-Identifier: GPL-3.0-or-later
// How soon the driver is back on a network line once its server accepts
// again: from the server's listen() to the first "?" it receives, after the
// server was away for a given time (the reconnect back-off grows meanwhile).
#include "Orbex_d.h"

#include <QCoreApplication>
#include <QElapsedTimer>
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

} // namespace
