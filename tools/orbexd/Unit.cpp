// SPDX-License-Identifier: GPL-3.0-or-later
#include "Unit.h"

#include "ComPort.h"
#include "CommandTable.h"
#include "NetworkLine.h"
#include "Orbex_d.h"

#include <QFileInfo>
#include <algorithm>

namespace {

// The index's reply key, the value in decimal, then CRLF.
QByteArray replyLine(int index, quint32 value) {
    return CommandTable::replyKey(index) + QByteArray::number(value) + "\r\n";
}

// The reason of an open failure ("TCOMPORT : cannot open NAME", the reason,
// a hint), or the line's own text, on one line.
QString reasonOf(const QString& problem) {
    // Parts are separated by '\r'. A first part carrying the open-failure prefix is dropped and
    // the next one kept, so "PREFIX NAME\rreason\rhint" gives "reason", with its spaces
    // simplified.
    QStringList parts = problem.split(QLatin1Char('\r'));
    if (parts.size() > 1 && parts.first().startsWith(QLatin1String(TComPort::OpenFailurePrefix)))
        parts.removeFirst();
    return parts.first().simplified();
}

} // namespace

Unit::Unit(UnitConfig config, QObject* parent)
    : QObject(parent), m_config(std::move(config)), m_driver(std::make_unique<TOrbex>()),
      m_reported(CommandTable::ParameterCount, false) {
    // A change of the device type changes `answers` in updateState(), so the state is evaluated
    // again.
    m_driver->changeEvent(CommandTable::DeviceTypeIndex) = [this](QObject*, int) { updateState(); };
    connect(m_driver.get(), &TOrbex::portStateChanged, this, &Unit::updateState);
    connect(m_driver.get(), &TOrbex::lineReceived, this, &Unit::lineReceived);
    connect(m_driver.get(), &TOrbex::reported, this, &Unit::noteReport);
    // The administrator named the line: a console tty too is meant.
    m_driver->setPortName(m_config.line, PortKeeper::Choice::ByUser);
    // The state starts as Lost and may change here at once.
    updateState();
}

Unit::~Unit() = default;

quint32 Unit::value(int index) const {
    return m_driver->value(index);
}

void Unit::noteReport(int index) {
    // `whole` is taken before marking. Once the copy is complete, later reports no longer
    // re-evaluate the state, but the report that completes the copy does, which can make the unit
    // Connected.
    const bool whole = std::all_of(m_reported.begin(), m_reported.end(), [](bool r) { return r; });
    m_reported[static_cast<std::size_t>(index)] = true;
    if (!whole)
        updateState();
    // stateChanged from updateState() is emitted before `reported`.
    emit reported(index);
}

void Unit::updateState() {
    const PortKeeper& keeper = m_driver->portKeeper();
    State state = State::Lost;
    QString reason;
    // The unit answers only when the port is open and it has given a non-zero device type.
    const bool answers = keeper.state() == PortKeeper::State::Open &&
                         m_driver->value(CommandTable::DeviceTypeIndex) != 0;
    // When the unit does not answer, the record is cleared, so every parameter must be reported
    // again before the unit is Connected.
    if (!answers) {
        std::fill(m_reported.begin(), m_reported.end(), false);
        m_reported[CommandTable::DeviceTypeIndex] = true; // its answer is `answers`
    }
    // An open port whose copy is incomplete stays Lost.
    if (keeper.state() == PortKeeper::State::Open) {
        if (answers && std::all_of(m_reported.begin(), m_reported.end(), [](bool r) { return r; }))
            state = State::Connected;
    } else if (!NetworkLine::isNetworkName(keeper.path()) && !QFileInfo::exists(keeper.path())) {
        state = State::Absent;
    } else if (keeper.connecting()) {
        // A network line tried again: it stays what it was until the try
        // ends, rather than flapping at every retry.
        if (m_state != State::Connected)
            return;
    } else {
        const QString problem = keeper.problem();
        // Only failures with the open-failure prefix become CannotOpen. Any other problem leaves
        // Lost with no reason.
        if (problem.startsWith(QLatin1String(TComPort::OpenFailurePrefix))) {
            state = State::CannotOpen;
            reason = reasonOf(problem);
        }
    }
    // A signal is emitted on a change of state or reason, so a new reason under CannotOpen signals
    // too.
    if (state == m_state && reason == m_reason)
        return;
    m_state = state;
    m_reason = reason;
    emit stateChanged();
}

QByteArray Unit::stateLine() const {
    switch (m_state) {
    case State::Connected:
        return "!STATE connected";
    case State::Lost:
        return "!STATE lost";
    case State::Absent:
        return "!STATE absent";
    case State::CannotOpen:
        break;
    }
    // Only CannotOpen reaches this point: its reason follows after a blank.
    return "!STATE cannot-open " + m_reason.toUtf8();
}

QByteArray Unit::answerFromCopy(int index) const {
    // While the unit is not Connected, it gives nothing, not even the state.
    if (m_state != State::Connected)
        return {};
    return replyLine(index, m_driver->value(index));
}

QByteArray Unit::refreshFromCopy() const {
    QByteArray lines;
    if (m_state != State::Connected)
        return lines;
    // Every parameter's reply line, in index order.
    for (int i = 0; i < CommandTable::ParameterCount; ++i)
        lines += replyLine(i, m_driver->value(i));
    return lines;
}

// There is no check of the state or the index here.
void Unit::write(int index, quint32 value) {
    m_driver->writeValue(index, value);
}

void Unit::sendRaw(const QByteArray& text) {
    m_driver->SendRaw(text);
}
