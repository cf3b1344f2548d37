// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ComPort.h"
#include "Pty.h"
#include "Wait.h"

#include <gtest/gtest.h>
#include <ostream>

// Readable failure messages for texts.
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << text.toStdString();
}

// A port opened on the slave side of a fresh pseudo-terminal pair; the test
// plays the device on the master side. Received pieces are collected.
class ComPortFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(pty.isValid());
        port.setPort(pty.slavePath());
        port.ReceiveCallBack = [this](const QByteArray& data) { pieces.append(data); };
    }

    // The callbacks may capture the test's locals, which are gone when the
    // port closes at destruction.
    void TearDown() override {
        port.OnPortOpen = port.OnPortClose = port.OnError = nullptr;
        port.ReceiveCallBack = nullptr;
    }

    QByteArray receivedBytes() const { return pieces.join(); }
    // Writes the bytes and waits until the port has read them, running events
    // (the port reads on this thread). They have landed in the line before
    // the port can take them, so the wait cannot end early.
    bool writeAndWaitUntilRead(const QByteArray& bytes) {
        pty.write(bytes);
        return waitWithoutEvents([&] { return pty.unread() >= bytes.size(); }) &&
               waitFor([&] { return pty.unread() == 0; });
    }
    // Writes a marker line and waits until it has been delivered: everything
    // written before it has been delivered too. The marker is taken off the
    // pieces again; false if it came joined to other bytes.
    bool waitForMarker() {
        const QByteArray marker = "<end>\r\n";
        pty.write(marker);
        if (!waitFor([&] { return receivedBytes().endsWith(marker); }))
            return false;
        qsizetype rest = marker.size();
        while (rest > 0 && !pieces.isEmpty())
            rest -= pieces.takeLast().size();
        return rest == 0;
    }
    bool waitForBytes(qsizetype count, int timeoutMs = 5000) {
        return waitFor([&] { return receivedBytes().size() >= count; }, timeoutMs);
    }

    Pty pty;
    TComPort port;
    QList<QByteArray> pieces;
};
