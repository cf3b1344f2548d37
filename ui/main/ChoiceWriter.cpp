// SPDX-License-Identifier: GPL-3.0-or-later
#include "ChoiceWriter.h"

#include "Orbex_d.h"

ChoiceWriter::ChoiceWriter(TOrbex& driver, int answerTimeMs)
    : m_driver(driver), m_answerTimeMs(answerTimeMs) {
    m_clock.start();
    connect(&driver, &TOrbex::reported, this, &ChoiceWriter::reported);
}

ChoiceWriter::Setting& ChoiceWriter::setting(int index) {
    CommandTable::checkIndex(index);
    return m_settings[static_cast<std::size_t>(index)];
}

void ChoiceWriter::reported(int index) {
    Setting& s = setting(index);
    s.reported = true;
    if (s.unconfirmed && s.sent == m_driver.value(index))
        s.unconfirmed = false;
}

void ChoiceWriter::write(int index, qint64 value) {
    Setting& s = setting(index);
    // As the device will report it: a Boolean as 0 or 1.
    const qint64 wanted = CommandTable::isBoolean(index) ? (value ? 1 : 0) : value;
    // A write the device never answered stops counting once the answer is overdue.
    if (s.unconfirmed && m_clock.elapsed() - s.sentAt > m_answerTimeMs)
        s.unconfirmed = false;
    if (s.unconfirmed ? wanted == s.sent : s.reported && wanted == m_driver.value(index))
        return;
    m_driver.writeValue(index, value);
    s = {s.reported, true, wanted, m_clock.elapsed()};
}
