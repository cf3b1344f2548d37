// SPDX-License-Identifier: GPL-3.0-or-later
#include "CommThread.h"
#include "ThreadInterrupter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <thread>
#include <unistd.h>

namespace {

// The reader thread blocks in read() on a pipe nobody writes to, so its only way out is an
// interruption from serial::interruptThread. The test checks that such an interruption ends the
// call with EINTR.
TEST(ThreadInterrupter, EndsABlockingCallThatHasNoOtherWayOut) {
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    serial::prepareInterrupts();
    std::atomic<bool> stop{false};
    std::atomic<bool> done{false};
    std::atomic<int> interrupted{0};
    std::atomic<bool> started{false};
    std::thread sleeper([&] {
        started = true;
        char byte;
        while (!stop) // nobody ever writes: only a signal ends the read
            if (::read(pipeFds[0], &byte, 1) < 0 && errno == EINTR)
                ++interrupted;
        done = true;
    });
    // Waiting for the thread to start gives it a native handle worth signalling. It may still not
    // have entered read(), which is why interruptUntil keeps retrying.
    while (!started)
        std::this_thread::yield();
    // A signal that comes before the thread blocks finds no call to end: keep
    // interrupting until one read was ended, then until the thread is out.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Both waits share one deadline, so the two phases together give up after 10 s. Signals are
    // resent every 10 ms until the condition holds.
    auto interruptUntil = [&](auto&& condition) {
        while (!condition() && std::chrono::steady_clock::now() < deadline) {
            serial::interruptThread(sleeper.native_handle());
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    };
    interruptUntil([&] { return interrupted > 0; });
    // stop is only checked after read() returns, so the thread goes back into read() until one
    // more interruption ends it. That is why a second round of interrupts follows.
    stop = true;
    interruptUntil([&] { return done.load(); });
    ASSERT_TRUE(done);
    sleeper.join();
    EXPECT_GE(interrupted, 1);
    ::close(pipeFds[0]);
    ::close(pipeFds[1]);
}

struct ModemCase {
    serial::ModemLines before;
    // With nullopt counters, only the line levels before and now are compared. With counters, a
    // count that changed flags its line even when the level is back where it was.
    std::optional<serial::LineCounters> countsBefore;
    serial::ModemLines now;
    std::optional<serial::LineCounters> countsNow;
    quint32 events;
};

// Arguments go in the order cts, dsr, ring, carrier. For example, counts(0, 0, 2, 0) to counts(0,
// 0, 3, 0) yields CommEvent::Ring.
serial::LineCounters counts(int cts, int dsr, int ring, int carrier) {
    serial::LineCounters c;
    c.cts = cts;
    c.dsr = dsr;
    c.ring = ring;
    c.carrier = carrier;
    return c;
}

class ModemEvents : public ::testing::TestWithParam<ModemCase> {};

TEST_P(ModemEvents, NameTheLinesThatChanged) {
    const ModemCase c = GetParam();
    EXPECT_EQ(modemEvents(c.before, c.countsBefore, c.now, c.countsNow), c.events);
}

const serial::ModemLines allOff{};
const serial::ModemLines ctsOn{true, false, false, false};
const serial::ModemLines dsrAndCarrierOn{false, true, false, true};

// In the third case, CTS drops while DSR and carrier rise, giving three events; the carrier change
// is reported as Rlsd.
INSTANTIATE_TEST_SUITE_P(
    Cases, ModemEvents,
    ::testing::Values(
        ModemCase{allOff, std::nullopt, allOff, std::nullopt, 0},
        ModemCase{allOff, std::nullopt, ctsOn, std::nullopt, CommEvent::Cts},
        ModemCase{ctsOn, std::nullopt, dsrAndCarrierOn, std::nullopt,
                  CommEvent::Cts | CommEvent::Dsr | CommEvent::Rlsd},
        // With the kernel's counts a line that went off and on again counts.
        ModemCase{ctsOn, counts(4, 0, 0, 0), ctsOn, counts(6, 0, 0, 0), CommEvent::Cts},
        ModemCase{allOff, counts(0, 0, 2, 0), allOff, counts(0, 0, 3, 0), CommEvent::Ring},
        ModemCase{allOff, counts(1, 1, 1, 1), allOff, counts(1, 1, 1, 1), 0}));

// Only the current levels are mapped, with no earlier state: DSR plus carrier give Dsr|Rlsd, and
// all lines off give 0.
TEST(ModemStatusBits, PassTheLinesAsTheyAreNow) {
    EXPECT_EQ(modemStatusBits(dsrAndCarrierOn), ModemStatus::Dsr | ModemStatus::Rlsd);
    EXPECT_EQ(modemStatusBits(allOff), 0u);
}

} // namespace
