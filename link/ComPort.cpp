// SPDX-License-Identifier: GPL-3.0-or-later
#include "ComPort.h"

#include "CommThread.h"
#include "Errors.h"
#include "IntegerText.h"
#include "NetworkDeviceLine.h"
#include "NetworkLine.h"
#include "PortDiagnosis.h"
#include "PortMap.h"
#include "PortResolver.h"
#include "SerialDeviceLine.h"
#include "ServiceDeviceLine.h"
#include "ServiceLine.h"

#include <QPointer>

namespace {

const QByteArray DefaultTerminator("\r\n");

// The hint, when there is one, follows the reason on a line of its own.
EComError openFailure(const QString& name, const QString& reason, const QString& hint = {}) {
    QString message = QLatin1String(TComPort::OpenFailurePrefix) + QStringLiteral("cannot open ") +
                      NetworkLine::nameInMessage(name) + QChar('\r') + reason;
    if (!hint.isEmpty())
        message += QChar('\r') + hint;
    return EComError(message);
}

} // namespace

template <class Callback, class... Args>
bool TComPort::fire(Callback callback, const Args&... args) {
    if (!callback)
        return true;
    const QPointer<TComPort> self(this);
    const quint64 generation = m_generation;
    ErrorReport::guarded([&] { callback(args...); });
    return self && m_opened && m_generation == generation;
}

TComPort::TComPort(QObject* owner) : QObject(owner) {}

TComPort::~TComPort() {
    // The owner may be half destroyed already: nothing pending is delivered.
    if (m_opened)
        release();
}

QString TComPort::resolvePortName(const QString& name) {
    if (!PortResolver::comNumber(name))
        return name;
    return PortResolver(PortMap::loadDefault()).path(name);
}

void TComPort::Open() {
    if (m_opened && !m_vanished)
        return;
    const QString path = resolvePortName(m_port);
    try {
        OpenPath(path);
    } catch (const EComError& e) {
        const QString hint = openFailureHint(path, m_openErrorCode);
        if (hint.isEmpty())
            throw;
        throw EComError(e.message() + QChar('\r') + hint);
    }
}

void TComPort::OpenPath(const QString& path) {
    if (m_opened) {
        if (!m_vanished)
            return;
        Close(); // the old line went away: start afresh
        if (m_opened)
            return; // reopened by OnPortClose
    }
    const bool network = NetworkLine::isNetworkName(path);
    if (network) {
        if (const QString problem = NetworkLine::nameProblem(path); !problem.isEmpty())
            throw openFailure(m_port, problem);
    }
    std::unique_ptr<DeviceLine> line;
    m_serviceSocket.clear();
    if (const auto service = net::parseServiceName(path.toStdString())) {
        m_serviceSocket = net::serviceSocketPath(); // looked for at each open
        m_serviceUnit = QString::fromStdString(service->unit);
        line = std::make_unique<ServiceDeviceLine>(*service, m_serviceSocket);
    } else if (network) {
        line = std::make_unique<NetworkDeviceLine>(*net::parseEndpoint(path.toStdString()));
    } else {
        line = std::make_unique<SerialDeviceLine>(path.toStdString());
    }
    auto worker = std::make_unique<TCommThread>(std::move(line));
    m_openErrorCode = worker->isOpen() ? 0 : worker->openErrorCode();
    if (!worker->isOpen())
        throw openFailure(m_port, worker->openError());
    const QString failure = worker->SetLineParams(m_baud, m_dataBits, m_parity, m_stopBits);
    if (!failure.isEmpty())
        throw openFailure(m_port, failure);
    // The kernel's queue sizes are fixed; WinQSizeIn/WinQSizeOut are kept for
    // the property interface only.
    worker->OnDataAvailable = [this](qint64 count) { dataAvailable(count); };
    worker->OnLineStatus = [this](quint32 mask, quint32 status) { lineStatus(mask, status); };
    m_worker = std::move(worker);
    m_vanished = false;
    m_network = network;
    m_ready = !network;
    m_unitProblem.clear();
    ++m_generation;
    m_opened = true;
    m_worker->Start(this);
    fire(OnPortOpen, this);
}

void TComPort::Close() {
    if (!m_opened)
        return;
    // What already arrived is still delivered; its callbacks may close,
    // reopen or destroy this port, and then there is nothing left to do.
    const QPointer<TComPort> self(this);
    const quint64 generation = m_generation;
    m_worker->Stop();
    if (!self || !m_opened || m_generation != generation)
        return;
    release();
}

void TComPort::release() {
    m_opened = false;
    m_vanished = false;
    m_worker.reset();
    fire(OnPortClose, this);
}

void TComPort::Send(const QByteArray& data) {
    if (!m_opened || m_vanished || !m_ready)
        return;
    m_worker->WriteBytes(data);
}

void TComPort::setBaud(quint32 baud) {
    // A network line hands its settings to the server on the port's thread
    // while it connects; changing them under that thread is refused.
    if (m_opened && m_network)
        throw EComError(QStringLiteral("The baud rate of a network line is set when it "
                                       "connects: close the port and open it again."));
    m_baud = baud;
    if (!m_opened || m_vanished)
        return;
    const QString failure = m_worker->SetLineParams(m_baud, m_dataBits, m_parity, m_stopBits);
    if (!failure.isEmpty())
        throw EComError(failure);
}

QString TComPort::Terminator() const {
    QString text;
    for (const char byte : m_terminator)
        text += QChar('#') + QString::number(uchar(byte));
    return text;
}

void TComPort::setTerminator(const QString& text) {
    m_terminator.clear();
    // The first character is the leading "#"; whatever it is, it goes.
    QString rest = text.mid(1);
    while (!rest.isEmpty()) {
        const qsizetype sign = rest.indexOf(QChar('#'));
        const QString token = sign < 0 ? rest : rest.left(sign);
        rest = sign < 0 ? QString() : rest.mid(sign + 1);
        const auto code = parseInt32Text(token.toUtf8());
        if (!code) {
            m_terminator = DefaultTerminator;
            throw EComError(QStringLiteral("Illegal terminator string.\rformat : "
                                           "#<asciicode>#<asciicode>#<...>\rexample: #13#10"));
        }
        m_terminator += char(*code & 0xFF);
    }
    if (m_terminator.isEmpty())
        throw EComError(QStringLiteral("Terminator string cannot be empty!"));
}

void TComPort::dataAvailable(qint64 count) {
    QByteArray data;
    if (count > 0) {
        data.resize(count);
        // A line that went away (no bytes) is reported by its hang-up event.
        data.truncate(std::max<qint64>(m_worker->ReadBytes(data.data(), count), 0));
    }
    // The service's words first: the unit's state they tell holds for the
    // bytes after them. Words that came with the hello's answer wait until
    // the line is ready, so that they are told on an open line.
    if (m_ready && !takeServiceWords())
        return;
    if (!data.isEmpty() && m_opened && ReceiveCallBack)
        deliver(data);
}

bool TComPort::takeServiceWords() {
    for (const std::string& word : m_worker->TakeLineWords()) {
        const ServiceLine::Word meaning = ServiceLine::meaning(word, m_serviceUnit);
        switch (meaning.kind) {
        case ServiceLine::Word::Kind::Other:
            break;
        case ServiceLine::Word::Kind::ReadOnly:
            m_writeRefusal = meaning.text;
            if (!fire(OnWriteRefused, this))
                return false;
            break;
        case ServiceLine::Word::Kind::State:
            if (meaning.text == m_unitProblem)
                break;
            m_unitProblem = meaning.text;
            if (!fire(OnUnitState, this))
                return false;
            break;
        }
    }
    return true;
}

void TComPort::deliver(const QByteArray& data) {
    if (m_receiveMode == rmRAW) {
        fire(ReceiveCallBack, data);
        return;
    }
    // One piece per arrival: a second complete piece waits for the next one.
    m_termBuffer += data;
    qsizetype at = m_terminator.isEmpty() ? -1 : m_termBuffer.indexOf(m_terminator);
    // Without a terminator the text would grow without end: the oldest goes,
    // the same however the bytes were split into reads.
    const qsizetype excess = (at < 0 ? m_termBuffer.size() : at) - MaxUnterminated;
    if (excess > 0) {
        m_termBuffer.remove(0, excess);
        if (at >= 0)
            at -= excess;
    }
    if (at < 0)
        return;
    const QByteArray piece = m_termBuffer.left(at + m_terminator.size());
    m_termBuffer.remove(0, piece.size());
    fire(ReceiveCallBack, piece);
}

void TComPort::networkLineEnded() {
    const net::Problem problem = m_worker->lineProblem();
    const std::string path = resolvePortName(m_port).toStdString();
    const int limit = int(TCommThread::ConnectLimit.count());
    NetworkLine::FailureText text;
    if (const auto service = net::parseServiceName(path))
        text = ServiceLine::failureText(*service, m_serviceSocket, problem, limit);
    else if (const auto endpoint = net::parseEndpoint(path))
        text = NetworkLine::failureText(*endpoint, problem, limit);
    else
        return;
    m_lineProblem = openFailure(m_port, text.reason, text.hint).message();
    m_lineInUse = problem.failure == net::Failure::InUse;
}

void TComPort::lineStatus(quint32 eventMask, quint32 modemStatus) {
    const struct {
        quint32 event;
        quint32 status;
        TStatusChanged TComPort::*callback;
    } lines[] = {
        {CommEvent::Cts, ModemStatus::Cts, &TComPort::OnCTSChanged},
        {CommEvent::Dsr, ModemStatus::Dsr, &TComPort::OnDSRChanged},
        {CommEvent::Rlsd, ModemStatus::Rlsd, &TComPort::OnRLSDChanged},
        {CommEvent::Ring, ModemStatus::Ring, &TComPort::OnRingChanged},
    };
    for (const auto& line : lines) {
        if ((eventMask & line.event) &&
            !fire(this->*line.callback, (modemStatus & line.status) != 0))
            return;
    }
    if ((eventMask & CommEvent::LineReady) && !m_vanished) {
        m_ready = true;
        m_lineProblem.clear();
        m_lineInUse = false;
        if (!fire(OnLineReady, this) || !takeServiceWords())
            return;
    }
    bool error = (eventMask & CommEvent::Err) != 0;
    if ((eventMask & CommEvent::HangUp) && !m_vanished) {
        m_vanished = true; // reported once; Open or Close recovers
        if (m_network)
            networkLineEnded();
        error = true;
    }
    if (error)
        fire(OnError, this);
}
