// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Pty.h"
#include "TempFolder.h"
#include "Unit_Orbex.h"

#include <QLabel>
#include <QTimer>
#include <array>
#include <gtest/gtest.h>
#include <memory>

// A main window in a fresh working directory, its ten port names pointing at
// pseudo-terminals (so no test ever touches a real serial port). The timers
// are stopped: tests tick them by hand.
class ShellFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(workDir.isValid());
        for (int i = 0; i < int(ports.size()); ++i) {
            ports[i] = std::make_unique<Pty>();
            ASSERT_TRUE(ports[i]->isValid());
            setPortPath(i + 1, ports[i]->slavePath());
        }
    }

    void TearDown() override {
        form.reset();
        for (int i = 1; i <= int(ports.size()); ++i)
            qunsetenv(portVariable(i));
    }

    static QByteArray portVariable(int number) { return "ORBEX_COM" + QByteArray::number(number); }
    static void setPortPath(int number, const QString& path) {
        qputenv(portVariable(number), path.toLocal8Bit());
    }

    // Creates the window and runs its startup, as the program entry does.
    TForm1& createForm() {
        form = std::make_unique<TForm1>();
        form->Timer1->stop();
        form->Timer2->stop();
        form->InitMainWindow();
        return *form;
    }

    QString panelText(int index) const { return form->StatusPanels[index]->text(); }

    WorkFolder workDir;
    std::array<std::unique_ptr<Pty>, 10> ports;
    std::unique_ptr<TForm1> form;
};
