// SPDX-License-Identifier: GPL-3.0-or-later
#include "AuditLog.h"

#include "CommandTable.h"
#include "NameValue.h"
#include "Unit.h"

#include <QDateTime>
#include <QFile>
#include <QPointer>
#include <QTimer>
#include <cstdio>
#include <memory>

namespace {

QString now() {
    return QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
}

} // namespace

AuditLog::AuditLog(QObject* parent) : QObject(parent) {}

void AuditLog::writeSent(const QString& client, Unit& unit, int index, quint32 value) {
    const QString begin = QStringLiteral("%1 %2 %3 %4=%5 confirmed=")
                              .arg(now(), client, unit.name(), CommandTable::propertyName(index))
                              .arg(value);
    // The first of the unit's report, the time-out and the unit's end records
    // the line; the other two then find nothing to do.
    auto* wait = new QTimer(this);
    wait->setSingleShot(true);
    // The timer being active is the shared "not yet recorded" flag. stop() in here and the
    // time-out both leave it inactive, so a report or a unit's end that comes after either one,
    // before deleteLater runs, records nothing.
    const auto done = [this, wait, begin](const QString& confirmed) {
        if (!wait->isActive())
            return;
        wait->stop();
        record(begin + confirmed);
        wait->deleteLater();
    };
    // The timer is the context of both unit connections, so they go when it is deleted. The
    // QPointer keeps a report from reading a unit that is already gone.
    connect(&unit, &Unit::reported, wait,
            [done, index, unit = QPointer<Unit>(&unit)](int reported) {
                if (reported == index && unit)
                    done(QString::number(unit->value(index)));
            });
    connect(wait, &QTimer::timeout, this, [this, wait, begin] {
        record(begin + QStringLiteral("none"));
        wait->deleteLater();
    });
    connect(&unit, &QObject::destroyed, wait, [done] { done(QStringLiteral("none")); });
    // With ConfirmMs at 2000, a unit that reports nothing for this index within two seconds of the
    // write gets confirmed=none.
    wait->start(ConfirmMs);
}

void AuditLog::rawSent(const QString& client, const Unit& unit, const QByteArray& text) {
    record(QStringLiteral("%1 %2 %3 raw=%4")
               .arg(now(), client, unit.name(), NameValue::quoted(QString::fromLatin1(text))));
}

void AuditLog::record(const QString& line) {
    const QByteArray bytes = line.toUtf8() + '\n';
    // Every line goes to standard error first and is flushed at once, whether or not a file is set
    // or works.
    std::fputs(bytes.constData(), stderr);
    std::fflush(stderr);
    if (m_file.isEmpty())
        return;
    QFile file(m_file);
    // The file is opened in append mode for each line, so a file moved or removed between lines is
    // created again at the next one.
    if (file.open(QIODevice::WriteOnly | QIODevice::Append) && file.write(bytes) == bytes.size()) {
        m_fileFailed = false;
        return;
    }
    // Only the first failure in a run is printed. A successful write clears the flag, so a failure
    // after a recovery is printed once more.
    if (!std::exchange(m_fileFailed, true))
        std::fprintf(stderr, "orbexd: %s: %s\n", qPrintable(m_file),
                     qPrintable(file.errorString()));
}
