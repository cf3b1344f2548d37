// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QElapsedTimer>
#include <QtGlobal>
#include <array>
#include <deque>
#include <functional>
#include <initializer_list>
#include <utility>

#include "CommandTable.h"

class TOrbex;

// The window's choices (radio buttons and radio groups) show what the device
// reports, and showing a report that differs from the shown choice clicks it,
// so its click writes that value back once. Every choice's click writes
// through write() and every choice's report is shown through the handler that
// bindReports() installs; between them they keep the exchange finite:
//
// - Each setting remembers the values the window wrote and the device has not
//   reported back yet (in flight), for at most answerTimeMs each.
// - A report that equals one of them answers the window's own write: it is
//   shown, and nothing is written. Earlier values in flight are answered too,
//   since the device answers in order.
// - A report that answers none is written back once, as always, unless the
//   window's own writes of that setting are still in flight: their answers
//   follow and decide what the device holds.
//
// So quick changes (several values in flight) no longer make each report flip
// the choice and write again, and the choice ends at the device's last report.
class ChoiceEcho {
public:
    static constexpr int DefaultAnswerTimeMs = 2000;

    explicit ChoiceEcho(TOrbex& driver, int answerTimeMs = DefaultAnswerTimeMs);

    // A choice's click: the value for the parameter, written unless the click
    // only shows a report that must not be written back.
    void write(int index, qint64 value);

    // Sets each parameter's change event to run its handler under the rule above.
    template <class Form>
    void bindReports(Form* form, std::initializer_list<std::pair<int, void (Form::*)()>> bindings) {
        for (const auto& [index, handler] : bindings)
            bindReport(index, [form, handler = handler] { (form->*handler)(); });
    }
    void bindReport(int index, std::function<void()> show);

private:
    struct Written {
        quint32 value;
        qint64 at; // ms on m_clock
    };
    void showReport(int index, const std::function<void()>& show);
    std::deque<Written>& inFlight(int index);

    TOrbex& m_driver;
    int m_answerTimeMs;
    QElapsedTimer m_clock;
    std::array<std::deque<Written>, CommandTable::ParameterCount> m_inFlight;
    // The parameter whose report is being shown without echo; -1 if none.
    int m_quietIndex = -1;
};
