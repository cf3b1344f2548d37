// SPDX-License-Identifier: GPL-3.0-or-later
#include "ComPortFixture.h"

#include <unistd.h>

namespace {

class Send : public ComPortFixture {
protected:
    // What the line holds now, without letting the port write more.
    QByteArray drainMaster() {
        QByteArray out;
        char buffer[4096];
        for (ssize_t n; (n = ::read(pty.masterFd(), buffer, sizeof buffer)) > 0;)
            out.append(buffer, n);
        return out;
    }
};

TEST_F(Send, QuickLargeSendsGoOutCompleteAndInOrderWithoutBlocking) {
    port.Open();
    QByteArray expected;
    // Far more than the line buffers hold: every Send returns at once (the
    // far end reads nothing until all were made) and the rest follows later.
    for (int i = 0; i < 100; ++i) {
        const QByteArray payload = QByteArray::number(i).rightJustified(4, '0').repeated(500);
        expected += payload;
        port.Send(payload);
    }
    port.Send("end");
    expected += "end";
    QByteArray arrived = drainMaster();
    EXPECT_LT(arrived.size(), expected.size()) << "the line took everything at once";
    arrived += pty.readAtLeast(expected.size() - arrived.size(), 30000);
    EXPECT_EQ(arrived, expected);
}

TEST_F(Send, ShortCommandsArriveAsSent) {
    port.Open();
    port.Send("140h");
    port.Send("?");
    EXPECT_EQ(pty.readAtLeast(5), "140h?");
}

TEST_F(Send, NothingGoesOutWhileClosed) {
    port.Send("before");
    port.Open();
    port.Close();
    port.Send("after");
    EXPECT_EQ(pty.read(300), QByteArray());
}

} // namespace
