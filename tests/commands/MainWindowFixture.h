#pragma once

#include "Orbex_d.h"
#include "Unit_About.h"
#include "Unit_Orbex.h"

#include <QByteArrayList>
#include <QTimer>
#include <gtest/gtest.h>

// A main window with its About window, as the program creates them. The
// window's timers are stopped so that each test runs the ticks itself; the
// bytes the driver sends are collected, its own device-type queries left out.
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
        form->show();
    }

    void TearDown() override {
        delete Form_About;
        Form_About = nullptr;
        delete form;
        Form1 = nullptr;
    }

    // The device's reply line, as the port hands it to the driver.
    void reply(const QByteArray& line) { form->Orbex_D->ReceiveData(line + "\r\n"); }

    TForm1* form = nullptr;
    QByteArrayList sent;
};
