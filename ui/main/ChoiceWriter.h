// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <array>

#include "CommandTable.h"

class TOrbex;

// Writes a user's click on a choice (a radio button, an item of a radio
// group) when it asks for something the device does not hold or will not
// hold once the window's own writes are answered:
//
// - while the last value the window wrote for the setting is unconfirmed
//   (not reported back yet, and not overdue), the click is written when it
//   differs from that value: the device answers in order, so that write
//   decides what the device ends on;
// - otherwise the click is written when it differs from the value the device
//   last reported, or always while the device has reported none.
//
// So a double click on one choice sends once, a click that takes back an
// earlier one still in flight is never lost to a late report, and a click
// on the choice the device already holds sends nothing. Reports only change
// what the window shows; they never write.
class ChoiceWriter : public QObject {
public:
    static constexpr int DefaultAnswerTimeMs = 2000;

    explicit ChoiceWriter(TOrbex& driver, int answerTimeMs = DefaultAnswerTimeMs);

    // A click asking for `value` of the parameter at `index`.
    void write(int index, qint64 value);

private:
    struct Setting {
        bool reported = false;    // the device has reported a value
        bool unconfirmed = false; // `sent` is not reported back yet
        qint64 sent = 0;
        qint64 sentAt = 0; // ms on m_clock
    };
    void reported(int index);
    Setting& setting(int index);

    TOrbex& m_driver;
    int m_answerTimeMs;
    QElapsedTimer m_clock;
    std::array<Setting, CommandTable::ParameterCount> m_settings{};
};
