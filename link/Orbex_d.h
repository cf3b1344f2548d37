// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "CommandTable.h"
#include "Errors.h"
#include "OrbexParameters.h"
#include "PortKeeper.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <array>
#include <chrono>
#include <functional>
#include <memory>

class PortWatch;
class QTimer;
class TComPort;

// The driver's event type: the driver passes itself and its Tag.
using TqmNotifyEvent = std::function<void(QObject* Sender, int nroqm)>;

// The device driver. Keeps a copy of the device's 59 parameters, which change
// only from the device's reply lines; each accepted reply raises the
// parameter's change event. Writing a writable property sends the value and
// its command code at once and leaves the copy unchanged. A watchdog asks for
// the device type whenever the line has been quiet for its period (2000 ms
// unless the owner gives another, as tests do to run faster).
//
// Property accessors follow the parameter table: hPos() reads, set_hPos(v)
// writes. Cardinal setters take any integer and raise ERangeError unless it
// lies in 0..4294967295; Boolean setters send 0 or 1.
class TOrbex : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds DefaultWatchdogPeriod{2000};

    explicit TOrbex(QObject* owner = nullptr,
                    std::chrono::milliseconds watchdogPeriod = DefaultWatchdogPeriod);
    ~TOrbex() override;

    QString PortName() const { return m_portName; }
    // Closes the port, then opens the named one; on failure PortName reads
    // empty until the port is there and reopened by itself. A console tty
    // is opened only when the user chose it (see PortKeeper).
    void setPortName(const QString& name, PortKeeper::Choice choice = PortKeeper::Choice::Restored);
    // Reads the port map again where its file changed; the chosen name then
    // stands for the device the map gives it now.
    void reloadPortMap();
    // The chosen port's state: open, or waiting for it.
    const PortKeeper& portKeeper() const { return m_keeper; }
    // The port opened, failed, went away or came back.
    Q_SIGNAL void portStateChanged();
    // A line shared through the orbexd service: the service refused a write,
    // because this program may only read there (a monitor). The unit's state
    // behind the service comes with portStateChanged (PortKeeper::unitProblem).
    Q_SIGNAL void writeRefused(const QString& message);
    // A reply of the parameter was accepted, after its change event.
    Q_SIGNAL void reported(int index);
    // A reply line was accepted, right after OnRecString: for whoever else
    // wants the lines, since OnRecString belongs to the console.
    Q_SIGNAL void lineReceived(const QByteArray& line);

    int Tag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }

#define ORBEX_VALUE_TYPE_Cardinal quint32
#define ORBEX_VALUE_TYPE_Boolean quint8
#define ORBEX_SETTER_Cardinal_true(index, property)                                                \
    void set_##property(qint64 value) {                                                            \
        SendValue(index, checkedCardinal(value));                                                  \
    }
#define ORBEX_SETTER_Boolean_true(index, property)                                                 \
    void set_##property(bool value) {                                                              \
        SendValue(index, value ? 1 : 0);                                                           \
    }
#define ORBEX_SETTER_Cardinal_false(index, property)
#define ORBEX_SETTER_Boolean_false(index, property)
#define ORBEX_ACCESSORS(index, key, code, property, kind, writable, def, event)                    \
    ORBEX_VALUE_TYPE_##kind property() const {                                                     \
        return static_cast<ORBEX_VALUE_TYPE_##kind>(m_values[index]);                              \
    }                                                                                              \
    ORBEX_SETTER_##kind##_##writable(index, property)
    ORBEX_PARAMETERS(ORBEX_ACCESSORS)
#undef ORBEX_ACCESSORS

    // The 59 change events, named as in the parameter table (OnHPOSchange, ...).
#define ORBEX_EVENT(index, key, code, property, kind, writable, def, event) TqmNotifyEvent event;
    ORBEX_PARAMETERS(ORBEX_EVENT)
#undef ORBEX_EVENT

    // Access by parameter index, for code that works from the table.
    quint32 value(int index) const;
    void writeValue(int index, qint64 value); // writable rows only
    TqmNotifyEvent& changeEvent(int index);

    QByteArray receivedString() const {
        return m_receivedString;
    }
    void setReceivedString(const QByteArray& text) {
        m_receivedString = text;
    }
    QByteArray sentString() const {
        return m_sentString;
    }
    void setSentString(const QByteArray& text) {
        m_sentString = text;
    }
    TqmNotifyEvent OnRecString;
    TqmNotifyEvent OnSentString;

    // Sends the text as it stands: no terminator, sentString untouched.
    void SendRaw(const QByteArray& text);

    // The port's receive callback: a chunk of received bytes.
    void ReceiveData(const QByteArray& chunk);

private:
    void SendValue(int index, quint32 value);
    void SendCode(int index);
    void ParseReplies();
    void acceptReply(int index, const QByteArray& line, quint32 number);
    void typeReply(quint32 number);
    void WatchdogTick();
    void askDeviceType();
    void portReturned();
    void lineReady();
    void scheduleReconnect();
    void forgetDevice(); // the device type goes back to 0 (unknown)
    // The port's folder or the map's changed: the port may be back.
    void portFolderChanged();
    void followPort();
    void RestartWatchdog(std::chrono::milliseconds interval);
    void raise(const TqmNotifyEvent& event);

    QByteArray m_buffer;
    bool m_deviceAnswered = false;
    // Members die in reverse order: the keeper, then the timers (no tick
    // after the port), then the port.
    std::unique_ptr<TComPort> m_port;
    std::unique_ptr<QTimer> m_watchdog;
    std::unique_ptr<QTimer> m_reconnect; // a network line: retries sooner than the watchdog
    std::chrono::milliseconds m_watchdogPeriod;
    int m_reconnectDelayMs;
    PortKeeper m_keeper;
    std::unique_ptr<PortWatch> m_portWatch;
    QString m_mapFile;
    QByteArray m_mapStamp; // of the map file as last read
    QString m_portName;
    std::array<quint32, CommandTable::ParameterCount> m_values{};
    QByteArray m_receivedString;
    QByteArray m_sentString;
    int m_tag = 0;
};
