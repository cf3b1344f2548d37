// SPDX-License-Identifier: GPL-3.0-or-later
#include "Orbex_d.h"

#include "ComPort.h"
#include "DeviceModels.h"
#include "Errors.h"
#include "IntegerText.h"
#include "PortMap.h"
#include "PortWatch.h"

#include <QFile>
#include <QTimer>
#include <algorithm>
#include <optional>
#include <sys/stat.h>

namespace {

// A network line that failed is tried again after the first delay, doubled
// at each failure up to the last: a server back is used within a second.
constexpr int FirstReconnectMs = 250;
constexpr int LastReconnectMs = 1000;
// A buffer this long without a line end loses this many characters.
constexpr qsizetype OverlongReply = 11;

// A reply's number in the usual integer text form. Negative numbers and
// numbers above 4294967295 fit no parameter field and give none.
std::optional<quint32> replyNumber(const QByteArray& text) {
    const std::optional<IntegerText> scanned = scanIntegerText(text);
    if (!scanned || (scanned->negative && scanned->magnitude != 0))
        return std::nullopt;
    return static_cast<quint32>(scanned->magnitude);
}

// What tells a rewritten file: its inode (a save renames a new file into
// place), size and modification time; empty when it is missing.
QByteArray fileStamp(const QString& path) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return {};
    return QByteArray::number(quint64(st.st_ino)) + ' ' + QByteArray::number(qint64(st.st_size)) +
           ' ' + QByteArray::number(qint64(st.st_mtim.tv_sec)) + '.' +
           QByteArray::number(qint64(st.st_mtim.tv_nsec));
}

} // namespace

TOrbex::TOrbex(QObject* owner, std::chrono::milliseconds watchdogPeriod)
    : QObject(owner), m_port(std::make_unique<TComPort>(this)),
      m_watchdog(std::make_unique<QTimer>(this)), m_reconnect(std::make_unique<QTimer>(this)),
      m_watchdogPeriod(watchdogPeriod), m_reconnectDelayMs(FirstReconnectMs), m_keeper(*m_port),
      m_portWatch(std::make_unique<PortWatch>(this)), m_mapFile(PortMap::defaultFilePath()) {
    m_keeper.setMap(PortMap(m_mapFile)); // a missing file is an empty map
    reloadPortMap();
    m_port->setReceiveMode(rmRAW);
    m_port->ReceiveCallBack = [this](const QByteArray& data) { ReceiveData(data); };
    // A coarse timer may fire 5 % early or late; the loss of a device is
    // timed from this period.
    m_watchdog->setTimerType(Qt::PreciseTimer);
    m_port->OnError = [this](QObject*) {
        if (!m_port->lineGone())
            return;
        m_keeper.releaseGoneLine();
        forgetDevice(); // gone with its line, not two watchdog periods later
        followPort();
        if (m_port->isNetwork())
            scheduleReconnect();
        emit portStateChanged();
    };
    m_port->OnLineReady = [this](QObject*) { lineReady(); };
    m_port->OnUnitState = [this](QObject*) {
        // The service tells at once what the watchdog would find two periods later.
        if (m_port->unitProblem().isEmpty())
            askDeviceType();
        else
            forgetDevice();
        emit portStateChanged();
    };
    m_port->OnWriteRefused = [this](QObject*) { emit writeRefused(m_port->writeRefusal()); };
    m_reconnect->setSingleShot(true);
    connect(m_reconnect.get(), &QTimer::timeout, this, [this] {
        ErrorReport::guarded([this] {
            if (m_keeper.retry())
                portReturned();
        });
    });
    connect(m_watchdog.get(), &QTimer::timeout, this,
            [this] { ErrorReport::guarded([this] { WatchdogTick(); }); });
    connect(m_portWatch.get(), &PortWatch::changed, this,
            [this] { ErrorReport::guarded([this] { portFolderChanged(); }); });
    RestartWatchdog(std::chrono::milliseconds(1));
}

TOrbex::~TOrbex() = default;

void TOrbex::setPortName(const QString& name, PortKeeper::Choice choice) {
    // The caller learns of a failure from the empty PortName; the port's
    // return and the watchdog's ticks retry it.
    m_portName = m_keeper.choose(name, choice) ? name : QString();
    followPort();
    emit portStateChanged();
}

void TOrbex::reloadPortMap() {
    const QByteArray stamp = fileStamp(m_mapFile);
    if (stamp == m_mapStamp)
        return;
    m_mapStamp = stamp;
    PortMap map(m_mapFile);
    map.load();
    if (!m_keeper.setMap(map))
        return;
    m_portName = m_keeper.state() == PortKeeper::State::Open ? m_keeper.name() : QString();
    followPort();
    emit portStateChanged();
}

void TOrbex::followPort() {
    m_portWatch->follow({m_keeper.path(), m_mapFile});
}

void TOrbex::portFolderChanged() {
    reloadPortMap();
    if (m_keeper.retry()) {
        portReturned();
        askDeviceType();
    }
}

void TOrbex::portReturned() {
    m_portName = m_keeper.name();
    // A line opened afresh: the device is recognised anew, and its first
    // type reply brings the refresh. What the old line left of a reply would
    // glue to the first one.
    m_buffer.clear();
    forgetDevice();
    followPort();
    emit portStateChanged();
}

void TOrbex::forgetDevice() {
    const std::size_t dev = CommandTable::DeviceTypeIndex;
    if (m_values[dev] != 0) {
        m_values[dev] = 0;
        raise(OnDEVchange);
    }
}

void TOrbex::lineReady() {
    m_reconnect->stop();
    m_reconnectDelayMs = FirstReconnectMs;
    portReturned();
    // Asked at once rather than at the next tick: the device is known sooner.
    SendCode(CommandTable::DeviceTypeIndex);
    RestartWatchdog(m_watchdogPeriod);
}

void TOrbex::scheduleReconnect() {
    m_reconnect->start(m_reconnectDelayMs);
    m_reconnectDelayMs = std::min(2 * m_reconnectDelayMs, LastReconnectMs);
}

quint32 TOrbex::value(int index) const {
    CommandTable::checkIndex(index);
    return m_values[static_cast<std::size_t>(index)];
}

void TOrbex::writeValue(int index, qint64 value) {
    if (!CommandTable::isWritable(index))
        throw ERangeError(QStringLiteral("Parameter %1 is not writable").arg(index));
    SendValue(index, CommandTable::isBoolean(index) ? (value ? 1 : 0) : checkedCardinal(value));
}

TqmNotifyEvent& TOrbex::changeEvent(int index) {
    switch (index) {
#define ORBEX_EVENT_CASE(index, key, code, property, kind, writable, def, event)                   \
    case index:                                                                                    \
        return event;
        ORBEX_PARAMETERS(ORBEX_EVENT_CASE)
#undef ORBEX_EVENT_CASE
    }
    throw ERangeError(QStringLiteral("Parameter index out of range: %1").arg(index));
}

void TOrbex::SendValue(int index, quint32 value) {
    const QByteArray text = QByteArray::number(value) + CommandTable::commandCode(index);
    m_port->Send(text);
    m_sentString = text;
    raise(OnSentString);
}

void TOrbex::SendCode(int index) {
    const QByteArray text = CommandTable::commandCode(index);
    m_port->Send(text);
    m_sentString = text;
    raise(OnSentString);
}

void TOrbex::SendRaw(const QByteArray& text) {
    m_port->Send(text);
}

void TOrbex::ReceiveData(const QByteArray& chunk) {
    RestartWatchdog(m_watchdogPeriod);
    m_buffer += chunk;
    ParseReplies();
}

void TOrbex::ParseReplies() {
    // Each line is cut from the buffer before its events are raised, and the
    // buffer is read afresh at every turn: a handler that writes properties or
    // runs a nested event loop (and so a nested ReceiveData) cannot make a line
    // be handled twice or skipped.
    for (;;) {
        const qsizetype end = m_buffer.indexOf("\r\n");
        if (end < 0) {
            if (m_buffer.size() < OverlongReply)
                return;
            m_buffer.remove(0, OverlongReply);
            continue;
        }
        const QByteArray line = m_buffer.left(end);
        m_buffer.remove(0, end + 2);

        const int index = CommandTable::findReplyKey(line);
        if (index < 0)
            continue;
        const QByteArray rest = line.mid(CommandTable::replyKey(index).size());
        std::optional<quint32> number = rest.isEmpty() ? 0u : replyNumber(rest);
        if (!number)
            continue; // not a number, or outside 0..4294967295: dropped
        acceptReply(index, line, *number);
    }
}

void TOrbex::acceptReply(int index, const QByteArray& line, quint32 number) {
    const ErrorReport::Context context(QString::fromLatin1(line));
    m_receivedString = line;
    raise(OnRecString);
    emit lineReceived(line);
    if (index == CommandTable::DeviceTypeIndex) {
        typeReply(number);
        return;
    }
    m_values[static_cast<std::size_t>(index)] =
        CommandTable::isBoolean(index) ? (number & 0xFFu) : number;
    raise(changeEvent(index));
    emit reported(index);
}

void TOrbex::typeReply(quint32 number) {
    const bool known = DeviceModels::isKnown(number);
    if (!known)
        number = 0;
    const std::size_t dev = CommandTable::DeviceTypeIndex;
    if (known && m_values[dev] == 0)
        m_port->Send(CommandTable::RefreshRequest);
    const bool changed = number != m_values[dev];
    m_values[dev] = number;
    m_deviceAnswered = known;
    if (changed)
        raise(OnDEVchange);
}

void TOrbex::WatchdogTick() {
    if (m_keeper.retry())
        portReturned();
    askDeviceType();
}

void TOrbex::askDeviceType() {
    const std::size_t dev = CommandTable::DeviceTypeIndex;
    if (!m_deviceAnswered && m_values[dev] != 0) {
        m_values[dev] = 0;
        raise(OnDEVchange);
    }
    m_deviceAnswered = false;
    SendCode(CommandTable::DeviceTypeIndex);
    RestartWatchdog(m_watchdogPeriod);
}

void TOrbex::RestartWatchdog(std::chrono::milliseconds interval) {
    m_watchdog->stop();
    m_watchdog->setInterval(interval);
    m_watchdog->start();
}

void TOrbex::raise(const TqmNotifyEvent& event) {
    // A copy, so that a handler may reassign its own event. A handler's error
    // is reported and does not stop the reception.
    const TqmNotifyEvent handler = event;
    if (handler)
        ErrorReport::guarded([&] { handler(this, m_tag); });
}
