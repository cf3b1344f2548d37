#include "ComPort.h"

#include "Errors.h"

// Placeholder until the POSIX port layer lands: every open fails.
class TCommThread {};

TComPort::TComPort(QObject* owner) : QObject(owner) {}
TComPort::~TComPort() { Close(); }

void TComPort::Open() {
    if (m_opened)
        return;
    throw EComError(QStringLiteral("TCOMPORT : cannot open ") + m_port + QChar('\r') +
                    QStringLiteral("not implemented"));
}

void TComPort::Close() {}
void TComPort::Send(const QByteArray&) {}
void TComPort::setBaud(quint32 baud) { m_baud = baud; }
QString TComPort::Terminator() const { return {}; }
void TComPort::setTerminator(const QString&) {}
QString TComPort::resolvePortName(const QString& name) { return name; }
