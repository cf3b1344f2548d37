// SPDX-License-Identifier: GPL-3.0-or-later
#include "ComPortFixture.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <atomic>
#include <cerrno>
#include <ctime>
#include <poll.h>
#include <thread>
#include <unistd.h>

namespace {

using Lifecycle = ComPortFixture;

qint64 processCpuMs() {
    timespec ts{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return qint64(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// Runs the event loop idle (no polling of its own) for the given time.
void idleEventLoop(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

qint64 msToClose(TComPort& port) {
    QElapsedTimer timer;
    timer.start();
    port.Close();
    return timer.elapsed();
}

TEST_F(Lifecycle, ClosingWhileBytesPourInNeitherHangsNorCrashes) {
    port.setReceiveMode(rmRAW);
    std::atomic<bool> writing{true};
    std::thread writer([&] {
        const QByteArray chunk("0123456789abcdef");
        while (writing) {
            if (::write(pty.masterFd(), chunk.constData(), size_t(chunk.size())) < 0 &&
                errno == EAGAIN) {
                pollfd p{pty.masterFd(), POLLOUT, 0};
                ::poll(&p, 1, 5);
            }
        }
    });
    qint64 slowestClose = 0;
    for (int round = 0; round < 40; ++round) {
        port.Open();
        const qsizetype before = receivedBytes().size();
        waitFor([&] { return receivedBytes().size() > before; }, 2000);
        slowestClose = qMax(slowestClose, msToClose(port));
        pumpEvents(round % 3); // late hand-offs of the closed worker meet a closed port
    }
    writing = false;
    writer.join();
    EXPECT_FALSE(receivedBytes().isEmpty());
    EXPECT_LT(slowestClose, 2000);
}

// Bytes that arrived before Close are delivered by Close, once; a hand-off
// that comes later finds nothing to do. In terminated mode the unfinished
// text waits for the next Open.
struct CloseCase {
    TReceiveMode mode;
    QByteArray beforeClose;
    QList<QByteArray> deliveredByClose;
    QByteArray afterOpen;
    QList<QByteArray> deliveredAfterOpen;
};

class DeliveredByClose : public ComPortFixture, public ::testing::WithParamInterface<CloseCase> {};

TEST_P(DeliveredByClose, WhatAlreadyArrived) {
    const CloseCase& c = GetParam();
    port.setReceiveMode(c.mode);
    port.Open();
    pty.write(c.beforeClose);
    // No event loop here: the bytes wait in the line, and the worker that
    // saw them waits for its hand-off.
    ASSERT_TRUE(waitWithoutEvents([&] { return pty.unread() == c.beforeClose.size(); }));
    EXPECT_LT(msToClose(port), 2000);
    EXPECT_EQ(pieces, c.deliveredByClose);
    QCoreApplication::processEvents(); // the queued hand-off runs now, for a closed port
    EXPECT_EQ(pieces, c.deliveredByClose);

    pieces.clear();
    port.Open();
    pty.write(c.afterOpen);
    EXPECT_TRUE(waitFor([&] { return pieces.size() == c.deliveredAfterOpen.size(); }));
    ASSERT_TRUE(waitForMarker());
    EXPECT_EQ(pieces, c.deliveredAfterOpen);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, DeliveredByClose,
    ::testing::Values(CloseCase{rmRAW, "AB\r\n", {"AB\r\n"}, "fresh", {"fresh"}},
                      CloseCase{rmTERM, "AB\r\nC", {"AB\r\n"}, "D\r\n", {"CD\r\n"}}));

// A receive callback that closes the port while Close delivers.
TEST_F(Lifecycle, TheCallbackMayCloseThePortWhileCloseDelivers) {
    port.setReceiveMode(rmRAW);
    int closes = 0;
    port.OnPortClose = [&](QObject*) { ++closes; };
    port.ReceiveCallBack = [this](const QByteArray& data) {
        pieces.append(data);
        port.Close();
    };
    port.Open();
    pty.write("AB");
    ASSERT_TRUE(waitWithoutEvents([&] { return pty.unread() == 2; }));
    port.Close();
    EXPECT_EQ(pieces, QList<QByteArray>{"AB"});
    EXPECT_FALSE(port.Opened());
    EXPECT_EQ(closes, 1);
}

TEST_F(Lifecycle, AVanishedLineIsReportedOnceLeavesTheCpuIdleAndRecovers) {
    int errors = 0;
    int closes = 0;
    port.OnError = [&](QObject* sender) { errors += sender == &port ? 1 : 100; };
    port.OnPortClose = [&](QObject*) { ++closes; };
    port.Open();
    pty.closeMaster();
    ASSERT_TRUE(waitFor([&] { return errors > 0; }));

    const qint64 cpuBefore = processCpuMs();
    idleEventLoop(1500);
    port.Send("into the void"); // dropped, no second report
    idleEventLoop(100);
    const qint64 cpuUsed = processCpuMs() - cpuBefore;
    EXPECT_EQ(errors, 1);
    EXPECT_LT(cpuUsed, 400) << "a worker that keeps polling the dead line spins";
    EXPECT_TRUE(port.Opened());

    EXPECT_LT(msToClose(port), 2000);
    EXPECT_EQ(closes, 1);
    Pty replacement;
    port.setPort(replacement.slavePath());
    port.Open();
    replacement.write("back\r\n");
    ASSERT_TRUE(waitForBytes(6));
    EXPECT_EQ(receivedBytes(), "back\r\n");
}

TEST_F(Lifecycle, OpenOnAVanishedLineStartsAfresh) {
    int errors = 0;
    port.OnError = [&](QObject*) { ++errors; };
    port.Open();
    pty.closeMaster();
    ASSERT_TRUE(waitFor([&] { return errors == 1; }));
    Pty replacement;
    port.setPort(replacement.slavePath());
    port.Open();
    replacement.write("ok\r\n");
    ASSERT_TRUE(waitForBytes(4));
    port.Send("1z");
    EXPECT_EQ(replacement.readAtLeast(2), "1z");
    EXPECT_EQ(errors, 1);
}

} // namespace
