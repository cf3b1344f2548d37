// SPDX-License-Identifier: GPL-3.0-or-later
// The console made on first request: the lines that came before are in its
// log, as if it had been there from the start.
#include "ConsoleOnDemand.h"
#include "Debug.h"
#include "LogView.h"
#include "Orbex_d.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

namespace {

TEST(ConsoleOnDemand, LogsTheLinesThatCameBeforeItWasMade) {
    const WorkFolder dir; // the console's settings file stays out of the way
    ASSERT_TRUE(dir.isValid());
    TOrbex driver;
    {
        ConsoleOnDemand onDemand(&driver, 3);
        driver.ReceiveData("HP1\r\nVP2\r\nHW3\r\nDEV64\r\n");
        EXPECT_EQ(Form_debug, nullptr); // nothing built before it is asked for

        onDemand.create();
        ASSERT_NE(Form_debug, nullptr);
        TForm_debug* console = Form_debug;
        onDemand.create(); // asked again: the same console
        EXPECT_EQ(Form_debug, console);
        EXPECT_EQ(console->Memo_recu->lineLimit(), 3);
        driver.ReceiveData("HP5\r\n");
        // The oldest went first, within the same bound as the log's.
        EXPECT_EQ(console->Memo_recu->toPlainText(),
                  QStringLiteral("HW3   0003h   0000.0000.0000.0011b\n"
                                 "DEV64   0040h   0000.0000.0100.0000b\n"
                                 "HP5   0005h   0000.0000.0000.0101b"));
    }
    EXPECT_EQ(Form_debug, nullptr);
    EXPECT_FALSE(driver.OnRecString);
    driver.ReceiveData("HP6\r\n"); // nobody listens, nothing breaks
}

} // namespace
