// SPDX-License-Identifier: GPL-3.0-or-later
#include "ChoiceEcho.h"

#include "Orbex_d.h"

#include <algorithm>

// The clock runs from construction; every `at` stamp and the overdue check in inFlight() are
// measured on it.
ChoiceEcho::ChoiceEcho(TOrbex& driver, int answerTimeMs)
    : m_driver(driver), m_answerTimeMs(answerTimeMs) {
    m_clock.start();
}

std::deque<ChoiceEcho::Written>& ChoiceEcho::inFlight(int index) {
    CommandTable::checkIndex(index);
    // Entries are pushed in time order, so the overdue ones sit at the front: with answerTimeMs
    // 2000 at 5000 ms, an entry written at 2999 is dropped and one written at 3000 is kept.
    auto& values = m_inFlight[static_cast<std::size_t>(index)];
    // A write the device never answered stops counting once the answer is overdue.
    const qint64 oldest = m_clock.elapsed() - m_answerTimeMs;
    while (!values.empty() && values.front().at < oldest)
        values.pop_front();
    return values;
}

void ChoiceEcho::write(int index, qint64 value) {
    // This is a click made while a report of this same setting is being shown without echo, so it
    // is not written back.
    if (index == m_quietIndex)
        return;
    m_driver.writeValue(index, value);
    // As the device will report it: a Boolean as 0 or 1.
    const auto reported =
        static_cast<quint32>(CommandTable::isBoolean(index) ? (value ? 1 : 0) : value);
    inFlight(index).push_back({reported, m_clock.elapsed()});
}

void ChoiceEcho::bindReport(int index, std::function<void()> show) {
    // The handler captures `this`, so this object must outlive the driver's use of the event.
    m_driver.changeEvent(index) = [this, index, show = std::move(show)](QObject*, int) {
        showReport(index, show);
    };
}

void ChoiceEcho::showReport(int index, const std::function<void()>& show) {
    auto& values = inFlight(index);
    const quint32 reported = m_driver.value(index);
    const auto answered = std::find_if(values.begin(), values.end(),
                                       [&](const Written& w) { return w.value == reported; });
    const bool ownAnswer = answered != values.end();
    // The first equal value and every earlier one count as answered: with [1, 2, 1] in flight, a
    // report of 2 leaves [1].
    if (ownAnswer)
        values.erase(values.begin(), answered + 1);
    const bool echo = !ownAnswer && values.empty();
    // Restored afterwards, also when the handler throws.
    struct Restore {
        int& index;
        int saved;
        ~Restore() { index = saved; }
    } restore{m_quietIndex, m_quietIndex};
    m_quietIndex = echo ? -1 : index;
    show();
}
