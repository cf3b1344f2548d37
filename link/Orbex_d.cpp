#include "Orbex_d.h"

#include "ComPort.h"
#include "Errors.h"

#include <QTimer>
#include <limits>
#include <optional>

namespace {

constexpr int WatchdogPeriodMs = 2000;
// A buffer this long without a line end loses this many characters.
constexpr qsizetype OverlongReply = 11;

bool isHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// The usual integer text form: leading blanks, an optional sign, then
// decimal digits or a hexadecimal number introduced by "$", "x" or "0x".
// Nothing may follow. Values outside 0..4294967295 give no number.
std::optional<quint32> parseNumber(const QByteArray& text) {
    qsizetype i = 0;
    while (i < text.size() && text[i] == ' ')
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    int base = 10;
    if (i < text.size() && (text[i] == '$' || text[i] == 'x' || text[i] == 'X')) {
        base = 16;
        ++i;
    } else if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
        base = 16;
        i += 2;
    }
    if (i >= text.size())
        return std::nullopt;
    quint64 magnitude = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        int digit;
        if (base == 10 && c >= '0' && c <= '9')
            digit = c - '0';
        else if (base == 16 && isHexDigit(c))
            digit = QByteArray(1, c).toInt(nullptr, 16);
        else
            return std::nullopt;
        magnitude = magnitude * quint64(base) + quint64(digit);
        if (magnitude > std::numeric_limits<quint32>::max())
            return std::nullopt; // fits no parameter field
    }
    if (negative && magnitude != 0)
        return std::nullopt;
    return static_cast<quint32>(magnitude);
}

} // namespace

TOrbex::TOrbex(QObject* owner)
    : QObject(owner), m_port(new TComPort(this)), m_watchdog(new QTimer(this)) {
    m_port->setReceiveMode(rmRAW);
    m_port->ReceiveCallBack = [this](const QByteArray& data) { ReceiveData(data); };
    connect(m_watchdog, &QTimer::timeout, this, [this] { ErrorReport::guarded([this] { WatchdogTick(); }); });
    RestartWatchdog(1);
}

TOrbex::~TOrbex() {
    delete m_watchdog;
    delete m_port;
}

void TOrbex::setPortName(const QString& name) {
    if (m_port->Opened())
        m_port->Close();
    m_portName = name;
    m_port->setPort(name);
    if (name.isEmpty())
        return;
    try {
        m_port->Open();
    } catch (const EComError&) {
        // The caller learns of the failure from the empty PortName.
        m_portName.clear();
        m_port->setPort(QString());
    }
}

quint32 TOrbex::value(int index) const {
    CommandTable::replyKey(index); // refuses an index outside the table
    return m_values[static_cast<std::size_t>(index)];
}

void TOrbex::writeValue(int index, qint64 value) {
    if (!CommandTable::isWritable(index))
        throw ERangeError(QStringLiteral("Parameter %1 is not writable").arg(index));
    SendValue(index, CommandTable::isBoolean(index) ? (value ? 1 : 0) : checkedValue(value));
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

quint32 TOrbex::checkedValue(qint64 value) { return checkedCardinal(value); }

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

void TOrbex::SendRaw(const QByteArray& text) { m_port->Send(text); }

void TOrbex::ReceiveData(const QByteArray& chunk) {
    RestartWatchdog(WatchdogPeriodMs);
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
        std::optional<quint32> number = rest.isEmpty() ? 0u : parseNumber(rest);
        if (!number)
            continue; // not a number, or outside 0..4294967295: dropped
        acceptReply(index, line, *number);
    }
}

void TOrbex::acceptReply(int index, const QByteArray& line, quint32 number) {
    m_receivedString = line;
    raise(OnRecString);
    if (index == CommandTable::DeviceTypeIndex) {
        typeReply(number);
        return;
    }
    m_values[static_cast<std::size_t>(index)] =
        CommandTable::isBoolean(index) ? (number & 0xFFu) : number;
    raise(changeEvent(index));
}

void TOrbex::typeReply(quint32 number) {
    const bool known = number == 64 || number == 65;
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
    const std::size_t dev = CommandTable::DeviceTypeIndex;
    if (!m_deviceAnswered && m_values[dev] != 0) {
        m_values[dev] = 0;
        raise(OnDEVchange);
    }
    m_deviceAnswered = false;
    SendCode(CommandTable::DeviceTypeIndex);
    RestartWatchdog(WatchdogPeriodMs);
}

void TOrbex::RestartWatchdog(int interval) {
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
