// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QMetaObject>
#include <deque>

class TOrbex;

// Makes the debug console (Form_debug) on first request instead of at start:
// building it costs start time. Until then it keeps the reply lines the
// console would have logged, with the console's first settings (every key
// let through, no arrival times), and hands them to the console when made.
class ConsoleOnDemand {
public:
    ConsoleOnDemand(TOrbex* driver, int lineLimit);
    ~ConsoleOnDemand(); // ends the console, if it was made
    ConsoleOnDemand(const ConsoleOnDemand&) = delete;
    ConsoleOnDemand& operator=(const ConsoleOnDemand&) = delete;

    void create();

private:
    TOrbex* m_driver;
    int m_lineLimit;
    std::deque<QByteArray> m_early;
    QMetaObject::Connection m_collecting; // until the console is made
};
