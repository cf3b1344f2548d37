// SPDX-License-Identifier: GPL-3.0-or-later
#include "ComPortFixture.h"
#include "Errors.h"

#include <atomic>
#include <thread>

namespace {

using Receive = ComPortFixture;

// One write of "AB\r\nCD" arrives as raw bytes with no split at the line end. A later write of "E"
// comes as a piece of its own.
TEST_F(Receive, RawModeDeliversEachArrivalWholeWithoutRegardToLineEnds) {
    port.setReceiveMode(rmRAW);
    port.Open();
    pty.write("AB\r\nCD");
    ASSERT_TRUE(waitForBytes(6));
    EXPECT_EQ(receivedBytes(), "AB\r\nCD");
    pty.write("E");
    ASSERT_TRUE(waitForBytes(7));
    EXPECT_EQ(pieces.last(), "E");
}

TEST_F(Receive, TerminatedModeDeliversOnePiecePerArrival) {
    // Each piece notes how many writes the far end had made when it came.
    int writes = 0;
    QList<int> writesAtDelivery;
    // Each delivered piece is paired with the write count at the moment it arrived.
    port.ReceiveCallBack = [&](const QByteArray& data) {
        pieces.append(data);
        writesAtDelivery.append(writes);
    };
    port.Open();
    writes = 1;
    pty.write("AB\r\nCD\r\n");
    ASSERT_TRUE(waitFor([&] { return !pieces.isEmpty(); }));
    writes = 2;
    pty.write("X");
    ASSERT_TRUE(waitFor([&] { return pieces.size() == 2; }));
    EXPECT_EQ(pieces, (QList<QByteArray>{"AB\r\n", "CD\r\n"}));
    // Both lines are complete after the first write, yet only one piece is delivered per arrival.
    // "CD\r\n" comes only when "X" arrives, and "X" stays buffered.
    EXPECT_EQ(writesAtDelivery, (QList<int>{1, 2})); // CD waited for the next arrival
}

TEST_F(Receive, TerminatedModeJoinsPiecesAndHonoursAnOtherTerminator) {
    // Terminator ";" given by its code. "ab" is read without a delivery, then "c;d" completes
    // "abc;" and leaves "d" waiting.
    port.setTerminator("#59");
    port.Open();
    ASSERT_TRUE(writeAndWaitUntilRead("ab"));
    pty.write("c;d");
    ASSERT_TRUE(waitFor([&] { return !pieces.isEmpty(); }));
    EXPECT_EQ(pieces, QList<QByteArray>{"abc;"});
}

TEST_F(Receive, TheTerminatedModeBufferSurvivesCloseAndOpen) {
    port.setTerminator("#65"); // "A": the delivery of xA proves that B was read too
    port.Open();
    // "B" stays buffered through Close and Open, so the second piece is "BCA".
    pty.write("xAB");
    ASSERT_TRUE(waitFor([&] { return !pieces.isEmpty(); }));
    port.Close();
    port.Open();
    pty.write("CA");
    ASSERT_TRUE(waitFor([&] { return pieces.size() == 2; }));
    EXPECT_EQ(pieces, (QList<QByteArray>{"xA", "BCA"}));
}

// Bytes without a terminator do not pile up: the oldest beyond the limit go.
TEST_F(Receive, ALongRunWithoutTerminatorKeepsItsLastBytes) {
    port.Open();
    std::atomic<bool> written{false};
    // The write runs on its own thread because it blocks once the line is full. Meanwhile waitFor
    // runs events on this thread so the port keeps reading.
    std::thread writer([&] {
        pty.write(QByteArray(100000, 'x')); // more than the line holds: the port must read
        written = true;
    });
    const bool allWritten = waitFor([&] { return written.load(); }, 30000);
    writer.join();
    ASSERT_TRUE(allWritten);
    ASSERT_TRUE(waitFor([&] { return pty.unread() == 0; }));
    pty.write("AB\r\n");
    ASSERT_TRUE(waitFor([&] { return !pieces.isEmpty(); }));
    ASSERT_TRUE(waitForMarker());
    ASSERT_EQ(pieces.size(), 1);
    EXPECT_TRUE(pieces.first().endsWith("xAB\r\n"));
    // The extra 4 allows for "AB\r\n" on top of the kept run.
    EXPECT_LE(pieces.first().size(), TComPort::MaxUnterminated + 4);
}

// However the reads split a long run, the text before the terminator is cut alike.
TEST_F(Receive, ALongRunEndingInATerminatorInOneWriteKeepsItsLastBytes) {
    port.Open();
    // A run 1.5 times MaxUnterminated long, followed by "AB\r\n", in a single write.
    pty.write(QByteArray(3 * TComPort::MaxUnterminated / 2, 'x') + "AB\r\n");
    ASSERT_TRUE(waitFor([&] { return !pieces.isEmpty(); }));
    ASSERT_TRUE(waitForMarker());
    ASSERT_EQ(pieces.size(), 1);
    EXPECT_TRUE(pieces.first().endsWith("xAB\r\n"));
    EXPECT_LE(pieces.first().size(), TComPort::MaxUnterminated + 4);
}

TEST_F(Receive, AnEmptyTerminatorDeliversNothingUntilAValidOneIsSet) {
    // After "#" is refused the terminator is empty. Bytes are kept but nothing is delivered until
    // "#13#10" is set, and then the buffered "AB\r\n" comes first.
    EXPECT_THROW(port.setTerminator("#"), EComError);
    port.Open();
    ASSERT_TRUE(writeAndWaitUntilRead("AB\r\n"));
    EXPECT_TRUE(pieces.isEmpty());
    port.setTerminator("#13#10");
    pty.write("CD\r\n");
    ASSERT_TRUE(waitFor([&] { return !pieces.isEmpty(); }));
    EXPECT_EQ(pieces.first(), "AB\r\n");
}

TEST_F(Receive, WithoutACallbackBytesAreReadAndDropped) {
    port.ReceiveCallBack = nullptr;
    port.setReceiveMode(rmRAW);
    port.Open();
    // Bytes that arrive with no callback set are consumed, not kept, so only "kept" is seen later.
    ASSERT_TRUE(writeAndWaitUntilRead("lost"));
    port.ReceiveCallBack = [this](const QByteArray& data) { pieces.append(data); };
    pty.write("kept");
    ASSERT_TRUE(waitForBytes(4));
    ASSERT_TRUE(waitForMarker());
    EXPECT_EQ(receivedBytes(), "kept");
}

TEST_F(Receive, AnErrorInTheCallbackIsReportedAndReceptionGoesOn) {
    QStringList reported;
    ErrorReport::setHandler([&](const QString& message) { reported << message; });
    port.setReceiveMode(rmRAW);
    // Every delivery throws. Each error reaches the ErrorReport handler, and the port stays open
    // and keeps delivering.
    port.ReceiveCallBack = [this](const QByteArray& data) {
        pieces.append(data);
        throw ERangeError(QStringLiteral("Range check error"));
    };
    port.Open();
    pty.write("1");
    ASSERT_TRUE(waitForBytes(1));
    pty.write("2");
    ASSERT_TRUE(waitForBytes(2));
    ErrorReport::setHandler(nullptr);
    EXPECT_TRUE(port.Opened());
    EXPECT_GE(reported.size(), 2);
    EXPECT_EQ(reported.first(), "Range check error");
}

TEST_F(Receive, TheCallbackMayCloseAndReopenThePort) {
    port.setReceiveMode(rmRAW);
    int reopened = 0;
    port.ReceiveCallBack = [&](const QByteArray& data) {
        pieces.append(data);
        // Only the first delivery closes and reopens the port, from inside its own callback. The
        // second write must still arrive intact.
        if (reopened++ == 0) {
            port.Close();
            port.Open();
        }
    };
    port.Open();
    pty.write("first");
    ASSERT_TRUE(waitForBytes(5));
    ASSERT_TRUE(port.Opened());
    pty.write("second");
    ASSERT_TRUE(waitForBytes(11));
    EXPECT_EQ(receivedBytes(), "firstsecond");
}

TEST_F(Receive, TheCallbackMayDestroyThePort) {
    auto* owned = new TComPort;
    owned->setPort(pty.slavePath());
    owned->setReceiveMode(rmRAW);
    bool called = false;
    owned->ReceiveCallBack = [&](const QByteArray&) {
        called = true;
        // Deleting the port inside its own callback must free the line for the fixture's port.
        delete owned;
    };
    owned->Open();
    pty.write("x");
    ASSERT_TRUE(waitFor([&] { return called; }));
    QCoreApplication::processEvents(); // hand-offs the port posted before it died
    port.Open();                       // the line is free again
    EXPECT_TRUE(port.Opened());
}

} // namespace
