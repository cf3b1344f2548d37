// SPDX-License-Identifier: GPL-3.0-or-later
#include "ConsoleOnDemand.h"

#include "Debug.h"
#include "LogView.h"
#include "Orbex_d.h"

ConsoleOnDemand::ConsoleOnDemand(TOrbex* driver, int lineLimit)
    : m_driver(driver), m_lineLimit(lineLimit) {
    m_driver->OnRecString = [this](QObject*, int) {
        const QByteArray line = m_driver->receivedString();
        m_early.emplace_back(line.constData(), line.size());
        if (int(m_early.size()) > m_lineLimit)
            m_early.pop_front();
    };
}

ConsoleOnDemand::~ConsoleOnDemand() {
    delete Form_debug;
    Form_debug = nullptr;
    m_driver->OnRecString = nullptr;
}

void ConsoleOnDemand::create() {
    if (Form_debug)
        return;
    Form_debug = new TForm_debug(m_driver); // takes the driver's reply event over
    Form_debug->Memo_recu->setLineLimit(m_lineLimit);
    for (const QByteArray& line : m_early)
        Form_debug->Memo_recu->appendLine(line);
    std::deque<QByteArray>().swap(m_early);
}
