// SPDX-License-Identifier: GPL-3.0-or-later
#include "ThreadInterrupter.h"

#include <csignal>

namespace serial {

namespace {

void ignoreSignal(int) {}

int interruptSignal() {
    // Installs the handler only on the first call from either function; the static's initializer
    // runs once, even when threads call it together.
    static const int signal = [] {
        const int number = SIGRTMIN + 4;
        struct sigaction action {};
        action.sa_handler = ignoreSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = 0; // no SA_RESTART: the interrupted call returns EINTR
        sigaction(number, &action, nullptr);
        return number;
    }();
    return signal;
}

} // namespace

void prepareInterrupts() {
    interruptSignal();
}

void interruptThread(pthread_t thread) {
    // pthread_kill targets one thread, so only that thread's blocking call returns EINTR.
    pthread_kill(thread, interruptSignal());
}

} // namespace serial
