#pragma once

#include <QObject>
#include <QtGlobal>
#include <vector>

class DeviceSession;
class QTimer;

// Sends values to the device and waits for the device to report each one.
// Prints NAME=VALUE for every value the device reported, says on standard
// error when the device reported another value (it clamped it) or none, and
// finishes the session: done when every value came back as sent, not
// confirmed otherwise.
class ValueWriter : public QObject {
    Q_OBJECT
public:
    struct Value {
        int index;
        quint32 value;
    };

    ValueWriter(DeviceSession& session, std::vector<Value> values);
    // All values go out at once; the line is the limit, not the round trips.
    void start();

private:
    void reported(int index);
    void timedOut();
    void finishWhenAnswered();

    DeviceSession& m_session;
    std::vector<Value> m_values;
    std::vector<bool> m_answered;
    QTimer* m_deadline;
    bool m_allConfirmed = true;
};
