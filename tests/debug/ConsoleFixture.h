// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Debug.h"
#include "LogView.h"
#include "Orbex_d.h"
#include "Pty.h"
#include "TempFolder.h"
#include "Wait.h"

#include <QPlainTextEdit>
#include <gtest/gtest.h>
#include <memory>

// A console on a real driver, in a fresh current directory (where the
// console's settings file lives). The console is made on first use, so a test
// can put a settings file in place before.
class ConsoleTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }
    void TearDown() override { m_console.reset(); }

    TForm_debug& console() {
        if (!m_console)
            m_console = std::make_unique<TForm_debug>(&driver);
        return *m_console;
    }
    void destroyConsole() { m_console.reset(); }

    // A reply line from the device, through the driver's reception.
    void receive(const QByteArray& line) { driver.ReceiveData(line + "\r\n"); }

    QStringList logLines() {
        const QString text = console().Memo_recu->toPlainText();
        return text.isEmpty() ? QStringList() : text.split(u'\n');
    }

    QString settingsPath() const { return m_dir.filePath(TForm_debug::settingsFileName()); }
    const WorkFolder& workFolder() const { return m_dir; }

    TOrbex driver;

private:
    WorkFolder m_dir;
    std::unique_ptr<TForm_debug> m_console;
};

// The same, with the driver's port open on a pseudo-terminal whose far end
// shows what the console sent.
class LinkedConsoleTest : public ConsoleTest {
protected:
    void SetUp() override {
        ConsoleTest::SetUp();
        ASSERT_TRUE(pty.isValid());
        driver.setPortName(pty.slavePath());
        ASSERT_FALSE(driver.PortName().isEmpty());
    }

    // What reached the device, without the driver's own device-type queries.
    // The console's sends are written at once, so a short wait suffices.
    QByteArray sent(int timeoutMs = 500) { return pty.read(timeoutMs, 100).replace("?", ""); }

    Pty pty;
};
