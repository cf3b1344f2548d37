// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QtGlobal>
#include <vector>

class DeviceSession;
class QTimer;

// Sends values to the device and waits for the device to report each one.
// Prints NAME=VALUE for every value the device reported ("NAME: done" for a
// command that acts once), says on standard error when the device reported
// another value (it clamped it), ignored it in stand-by, or reported none
// (each value there with the window's text for it, "1 \"PAL (50 Hz)\""),
// and finishes the session: done when every value came back as sent, with
// the highest status of the values otherwise. Values on the line cannot be called back: when the
// session is interrupted it goes on reading the device's reports for up to
// InterruptGraceMs, then says which values the device confirmed and which
// were sent but not confirmed, and finishes as interrupted. A hang-up gets
// the same account.
class ValueWriter : public QObject {
    Q_OBJECT
public:
    struct Value {
        int index;
        quint32 value;
    };

    static constexpr int InterruptGraceMs = 1000;

    ValueWriter(DeviceSession& session, std::vector<Value> values);
    // All values go out at once; the line is the limit, not the round trips.
    void start();

private:
    void reported(int index);
    // Says what the device made of a sent value; true when it confirmed it.
    bool check(const Value& sent);
    void timedOut();
    void interrupted();
    void finishWhenAnswered();
    void finishInterrupted();
    // Two lines on standard error: the values confirmed, the values only sent.
    void reportConfirmed(const QString& why) const;

    DeviceSession& m_session;
    std::vector<Value> m_values;
    std::vector<bool> m_answered;
    std::vector<bool> m_confirmed; // reported back as sent
    QTimer* m_deadline;
    int m_status = 0; // the exit status the answers so far give
    bool m_interrupted = false;
};
