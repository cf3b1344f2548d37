// SPDX-License-Identifier: GPL-3.0-or-later
#include "ConsoleOnDemand.h"

#include "Debug.h"
#include "LogView.h"
#include "Orbex_d.h"

ConsoleOnDemand::ConsoleOnDemand(TOrbex* driver, int lineLimit)
    : m_driver(driver), m_lineLimit(lineLimit) {
    // Every reply line is kept until the console exists; the handle lets create() or the
    // destructor stop collecting.
    m_collecting =
        QObject::connect(m_driver, &TOrbex::lineReceived, m_driver, [this](const QByteArray& line) {
            m_early.emplace_back(line.constData(), line.size());
            // Only the newest lineLimit lines stay: with a limit of 3, a fourth line drops the
            // first.
            if (int(m_early.size()) > m_lineLimit)
                m_early.pop_front();
        });
}

ConsoleOnDemand::~ConsoleOnDemand() {
    QObject::disconnect(m_collecting);
    delete Form_debug; // gives the driver's reply event back
    Form_debug = nullptr;
}

void ConsoleOnDemand::create() {
    if (Form_debug)
        return;
    // Collecting stops before the console takes over, so no line is kept twice.
    QObject::disconnect(m_collecting);
    Form_debug = new TForm_debug(m_driver); // takes the driver's reply event over
    Form_debug->Memo_recu->setLineLimit(m_lineLimit);
    for (const QByteArray& line : m_early)
        Form_debug->Memo_recu->appendLine(line);
    // Swapping with an empty deque frees the buffer's memory.
    std::deque<QByteArray>().swap(m_early);
}
