// SPDX-License-Identifier: GPL-3.0-or-later
#include "ValueWriter.h"

#include "DeviceSession.h"
#include "ExitStatus.h"
#include "Orbex_d.h"

#include <QTimer>
#include <algorithm>

ValueWriter::ValueWriter(DeviceSession& session, std::vector<Value> values)
    : QObject(&session), m_session(session), m_values(std::move(values)),
      m_answered(m_values.size(), false), m_confirmed(m_values.size(), false),
      m_deadline(new QTimer(this)) {
    m_deadline->setSingleShot(true);
    connect(m_deadline, &QTimer::timeout, this, &ValueWriter::timedOut);
    session.onReport([this](int index) { reported(index); });
    session.onInterrupt([this] { interrupted(); });
    session.onHangUp([this] { reportConfirmed(tr("the line hung up")); });
}

void ValueWriter::start() {
    for (const Value& v : m_values)
        m_session.driver().writeValue(v.index, v.value);
    m_deadline->start(m_session.timeoutMs());
    finishWhenAnswered();
}

void ValueWriter::reported(int index) {
    // The first report of a parameter after its value went out answers it.
    for (std::size_t i = 0; i < m_values.size(); ++i) {
        if (m_answered[i] || m_values[i].index != index)
            continue;
        m_answered[i] = true;
        const QString name = CommandTable::propertyName(index);
        const quint32 got = m_session.driver().value(index);
        m_session.print(name + QLatin1Char('=') + QString::number(got));
        m_confirmed[i] = got == m_values[i].value;
        if (!m_confirmed[i]) {
            m_allConfirmed = false;
            m_session.printError(tr("%1: the device set %2, not %3 (it clamped the value)")
                                     .arg(name)
                                     .arg(got)
                                     .arg(m_values[i].value));
        }
        break;
    }
    finishWhenAnswered();
}

void ValueWriter::timedOut() {
    if (m_interrupted) {
        finishInterrupted();
        return;
    }
    for (std::size_t i = 0; i < m_values.size(); ++i)
        if (!m_answered[i])
            m_session.printError(tr("%1: the device did not report it within %2 ms")
                                     .arg(CommandTable::propertyName(m_values[i].index))
                                     .arg(m_session.timeoutMs()));
    m_session.finish(ExitStatus::NotConfirmed);
}

void ValueWriter::interrupted() {
    // A second signal ends the wait.
    if (m_interrupted) {
        finishInterrupted();
        return;
    }
    m_interrupted = true;
    m_deadline->start(std::min(InterruptGraceMs, m_session.timeoutMs()));
    finishWhenAnswered();
}

void ValueWriter::finishWhenAnswered() {
    if (m_session.finished() ||
        !std::all_of(m_answered.begin(), m_answered.end(), [](bool a) { return a; }))
        return;
    if (m_interrupted) {
        finishInterrupted();
        return;
    }
    m_deadline->stop();
    m_session.finish(m_allConfirmed ? ExitStatus::Done : ExitStatus::NotConfirmed);
}

void ValueWriter::finishInterrupted() {
    m_deadline->stop();
    reportConfirmed(tr("interrupted"));
    m_session.finish(ExitStatus::Interrupted);
}

void ValueWriter::reportConfirmed(const QString& why) const {
    QStringList confirmed;
    QStringList unconfirmed;
    for (std::size_t i = 0; i < m_values.size(); ++i)
        (m_confirmed[i] ? confirmed : unconfirmed)
            << CommandTable::propertyName(m_values[i].index) + QLatin1Char('=') +
                   QString::number(m_values[i].value);
    const auto list = [](const QStringList& names) {
        return names.isEmpty() ? tr("none") : names.join(QLatin1Char(' '));
    };
    m_session.printError(tr("%1; confirmed by the device: %2").arg(why, list(confirmed)));
    m_session.printError(tr("%1; sent but not confirmed: %2").arg(why, list(unconfirmed)));
}
