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
    bool waitForBytes(qsizetype count, int timeoutMs = 5000) {
        return waitFor([&] { return receivedBytes().size() >= count; }, timeoutMs);
    }

    Pty pty;
    TComPort port;
    QList<QByteArray> pieces;
};
