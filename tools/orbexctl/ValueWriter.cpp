// SPDX-License-Identifier: GPL-3.0-or-later
#include "ValueWriter.h"

#include "DeviceSession.h"
#include "ExitStatus.h"
#include "Orbex_d.h"
#include "ParameterIndex.h"
#include "ParameterSettings.h"
#include "SettingTexts.h"

#include <QTimer>
#include <algorithm>

namespace {

// A value as a script reads it, then as the window shows it where that says
// more than the number: 1 "PAL (50 Hz)", 63 "-0.0us", 300.
QString shownValue(int index, quint32 value) {
    const QString number = QString::number(value);
    // Only values up to the setting's maximum are looked up in the readable texts; a larger value
    // is shown as the bare number.
    if (value > ParameterSettings::maximum(index))
        return number;
    const QString text = SettingTexts::readable(index, value);
    // When the readable text is just the number again it is shown once, so 300 prints as 300, not
    // as 300 "300".
    return text == number ? number : QStringLiteral("%1 \"%2\"").arg(number, text);
}

} // namespace

// Both flag vectors start all false with one entry per value, in the order of m_values, and are
// indexed together with it.
ValueWriter::ValueWriter(DeviceSession& session, std::vector<Value> values)
    : QObject(&session), m_session(session), m_values(std::move(values)),
      m_answered(m_values.size(), false), m_confirmed(m_values.size(), false),
      m_deadline(new QTimer(this)) {
    m_deadline->setSingleShot(true);
    connect(m_deadline, &QTimer::timeout, this, &ValueWriter::timedOut);
    session.onReport([this](int index) { reported(index); });
    session.onInterrupt([this] { interrupted(); });
    // A hang-up only prints the two lists with that reason; this handler does not finish the
    // session itself.
    session.onHangUp([this] { reportConfirmed(tr("the line hung up")); });
}

void ValueWriter::start() {
    for (const Value& v : m_values)
        m_session.driver().writeValue(v.index, v.value);
    m_deadline->start(m_session.timeoutMs());
    // Also checked here so that an empty list, where all_of holds at once, finishes straight away
    // with status 0 instead of waiting for the deadline.
    finishWhenAnswered();
}

void ValueWriter::reported(int index) {
    // The first report of a parameter after its value went out answers it.
    for (std::size_t i = 0; i < m_values.size(); ++i) {
        // Answered entries are skipped, so a later report of the same parameter, or a report of a
        // parameter not sent, changes no entry.
        if (m_answered[i] || m_values[i].index != index)
            continue;
        m_answered[i] = true;
        m_confirmed[i] = check(m_values[i]);
        break;
    }
    finishWhenAnswered();
}

bool ValueWriter::check(const Value& sent) {
    const QString name = CommandTable::propertyName(sent.index);
    const quint32 got = m_session.driver().value(sent.index);
    // A command that acts once reports 0 again whatever it did; its reply
    // says it was done. In stand-by the unit obeys the stand-by command only.
    const bool actedOnce = ParameterSettings::actsOnce(sent.index) && sent.value != 0;
    const bool standBy = m_session.driver().value(ParameterIndex::STADNBY) != 0 &&
                         sent.index != ParameterIndex::STADNBY;
    // In stand-by, a sent one-shot command is always counted as ignored, and any other value only
    // when the report differs from it. A report equal to the value sent goes on to the normal
    // checks.
    if (standBy && (actedOnce || got != sent.value)) {
        m_session.print(name + QLatin1Char('=') + QString::number(got));
        m_session.printError(tr("%1: the unit is in stand-by and ignored the value %2")
                                 .arg(name, shownValue(sent.index, sent.value)));
        // m_status keeps the highest status seen so far. The exit status therefore follows
        // ExitStatus's order of StandBy and NotConfirmed, not which value was checked last.
        m_status = std::max<int>(m_status, ExitStatus::StandBy);
        return false;
    }
    // Tested before any comparison because such a command reports 0 whatever was sent: sending 1
    // and getting 0 back still counts as done.
    if (actedOnce) {
        m_session.print(tr("%1: done").arg(name));
        return true;
    }
    m_session.print(name + QLatin1Char('=') + QString::number(got));
    if (got == sent.value)
        return true;
    m_session.printError(
        tr("%1: the device set %2, not %3 (it clamped the value)")
            .arg(name, shownValue(sent.index, got), shownValue(sent.index, sent.value)));
    m_status = std::max<int>(m_status, ExitStatus::NotConfirmed);
    return false;
}

void ValueWriter::timedOut() {
    // After an interrupt the deadline was restarted as the grace period, so its expiry ends the
    // session as interrupted, not as a time-out.
    if (m_interrupted) {
        finishInterrupted();
        return;
    }
    for (std::size_t i = 0; i < m_values.size(); ++i)
        if (!m_answered[i])
            m_session.printError(tr("%1: the device did not report it within %2 ms")
                                     .arg(CommandTable::propertyName(m_values[i].index))
                                     .arg(m_session.timeoutMs()));
    // The result is at least NotConfirmed even when every answered value was confirmed, because
    // some value got no report.
    m_session.finish(std::max<int>(m_status, ExitStatus::NotConfirmed));
}

void ValueWriter::interrupted() {
    // A second signal ends the wait.
    if (m_interrupted) {
        finishInterrupted();
        return;
    }
    m_interrupted = true;
    // The grace period is the shorter of InterruptGraceMs and the session time-out: 500 ms with a
    // 500 ms time-out, 1000 ms with a 5000 ms one. Restarting the timer drops whatever remained of
    // the first deadline.
    m_deadline->start(std::min(InterruptGraceMs, m_session.timeoutMs()));
    // If every value was already answered, this ends the session at once as interrupted.
    finishWhenAnswered();
}

void ValueWriter::finishWhenAnswered() {
    // Once the session has finished, later reports or signals do nothing here.
    if (m_session.finished() ||
        !std::all_of(m_answered.begin(), m_answered.end(), [](bool a) { return a; }))
        return;
    if (m_interrupted) {
        finishInterrupted();
        return;
    }
    // Stopped so that timedOut cannot fire after the session has already been finished.
    m_deadline->stop();
    m_session.finish(m_status);
}

void ValueWriter::finishInterrupted() {
    m_deadline->stop();
    reportConfirmed(tr("interrupted"));
    m_session.finish(ExitStatus::Interrupted);
}

void ValueWriter::reportConfirmed(const QString& why) const {
    QStringList confirmed;
    QStringList unconfirmed;
    // An entry counts as unconfirmed whether it was clamped, ignored in stand-by or never
    // answered. Each entry shows the value sent, as a plain number.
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
