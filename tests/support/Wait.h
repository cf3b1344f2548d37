// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

// Runs the event loop until the condition holds or the time is up. Bounds are
// generous on purpose: the machines that run the tests are shared and slow.
template <class Condition> bool waitFor(Condition condition, int timeoutMs = 5000) {
    QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    return true;
}

// Waits without running the event loop, for conditions that another thread
// or the kernel brings about while the test must keep events back.
template <class Condition> bool waitWithoutEvents(Condition condition, int timeoutMs = 5000) {
    QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(1);
    }
    return true;
}

// Runs the event loop for the given time.
inline void pumpEvents(int ms) {
    waitFor([] { return false; }, ms);
}
