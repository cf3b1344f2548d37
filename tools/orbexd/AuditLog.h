// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

class Unit;

// The record of every write a client sent to a unit, one line each, on
// standard error (for the journal) and in the configured file:
// "TIME CLIENT UNIT NAME=VALUE confirmed=VALUE|none", TIME in ISO 8601 UTC
// when the write was sent, NAME the setting's property name, confirmed the
// value the unit reported next for it, none when it reported nothing within
// ConfirmMs. Raw console text is recorded as raw="TEXT".
class AuditLog : public QObject {
    Q_OBJECT
public:
    static constexpr int ConfirmMs = 2000;

    explicit AuditLog(QObject* parent = nullptr);

    // Empty: standard error only.
    void setFile(const QString& path) { m_file = path; }

    // Writes the line when the unit confirms the value, or at the time-out.
    void writeSent(const QString& client, Unit& unit, int index, quint32 value);
    void rawSent(const QString& client, const Unit& unit, const QByteArray& text);

private:
    void record(const QString& line);

    QString m_file;
    bool m_fileFailed = false; // said once, not at every line
};
