// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Errors.h"
#include "Orbex_d.h"
#include "Unit_About.h"
#include "Unit_Orbex.h"

#include <QByteArrayList>
#include <QStackedWidget>
#include <QStringList>
#include <QTabWidget>
#include <QTimer>
#include <gtest/gtest.h>

// A shown main window with its About window, as the program creates them,
// whose driver is fed reply lines by the test. The window's timers are
// stopped so that each test runs the ticks itself. It collects the bytes the
// driver sends (not its device-type queries) and the errors that reach the
// error box.
class MainWindowFixture : public ::testing::Test {
protected:
    void SetUp() override {
        Form1 = form = new TForm1;
        Form_About = new TForm_About;
        form->Timer1->stop();
        form->Timer2->stop();
        form->Orbex_D->OnSentString = [this](QObject*, int) {
            const QByteArray text = form->Orbex_D->sentString();
            if (text != "?")
                sent << text;
        };
        ErrorReport::setHandler([this](const QString& message) { errors << message; });
        form->show();
    }

    void TearDown() override {
        ErrorReport::setHandler({});
        delete Form_About;
        Form_About = nullptr;
        delete form;
        Form1 = nullptr;
    }

    // The device's reply line, as the port hands it to the driver.
    void reply(const QByteArray& line) { form->Orbex_D->ReceiveData(line + "\r\n"); }

    template <class T> T* control(const char* name) const {
        T* found = form->findChild<T*>(QLatin1String(name));
        EXPECT_TRUE(found) << name;
        return found;
    }

    // Brings the pages that hold the widget to the front, as the user does.
    static void showPageOf(QWidget* widget) {
        for (QWidget* w = widget; w && w->parentWidget(); w = w->parentWidget())
            if (auto* stack = qobject_cast<QStackedWidget*>(w->parentWidget()))
                if (auto* tabs = qobject_cast<QTabWidget*>(stack->parentWidget()))
                    tabs->setCurrentWidget(w);
    }

    TForm1* form = nullptr;
    QByteArrayList sent;
    QStringList errors;
};
