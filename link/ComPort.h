// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

enum class TParity : std::uint8_t { ptNONE, ptODD, ptEVEN, ptMARK, ptSPACE };
enum class TStopBit : std::uint8_t { sbONE, sbONE5, snTWO };
enum TReceiveMode : std::uint8_t { rmRAW, rmTERM };

using TReceiveProc = std::function<void(const QByteArray& Data)>;
using TStatusChanged = std::function<void(bool Status)>;
using TNotifyEvent = std::function<void(QObject* Sender)>;

class TCommThread;

// One serial port: opens it, sets 8N1-style line parameters, sends bytes and
// hands received bytes to ReceiveCallBack, raw or cut at the terminator.
// A worker thread only waits for port events; every read and every callback
// runs on the thread that owns this object (the GUI thread).
//
// Port names: "comN" and "\\.\comN" resolve to $ORBEX_COMN when set, else to
// the device that the port map gives comN, else to /dev/ttyS{N-1}; a name
// that begins with "/" is a path; "tcp://HOST:PORT" and "rfc2217://HOST:PORT"
// are network lines, connected by the worker after Open returned, and so are
// the orbexd service's units ("orbexd:UNIT", see ServiceLine), whose own
// words the port tells through unitProblem() and OnWriteRefused.
// Open resolves the port name as PortResolver does, with the map file as it
// is now; the port keeper resolves once per map change and calls OpenPath.
class TComPort : public QObject {
    Q_OBJECT
public:
    explicit TComPort(QObject* owner = nullptr);
    ~TComPort() override;

    // Throws EComError("TCOMPORT : cannot open <name>\r<system text>") on failure,
    // followed by "\r<hint>" where there is something to do about it.
    void Open();
    // Opens the device at `path` under the port's name. The message has no
    // hint: the caller makes one from openErrorCode() when it shows it.
    void OpenPath(const QString& path);
    // The errno value of the last failed open; 0 after a good one.
    int openErrorCode() const { return m_openErrorCode; }
    void Close();
    void Send(const QByteArray& data);

    QString Port() const { return m_port; }
    void setPort(const QString& name) { m_port = name; }
    bool Opened() const { return m_opened; }
    // The open line went away (hang-up); Open or Close starts afresh.
    bool lineGone() const { return m_vanished; }
    // A network line: Open starts connecting, OnLineReady tells when bytes
    // can go; Send drops bytes until then.
    bool isNetwork() const { return m_network; }
    bool connecting() const { return m_opened && !m_vanished && !m_ready; }
    bool lineReady() const { return m_opened && !m_vanished && m_ready; }
    // Why a network line failed or went away, in the form of the open error;
    // kept until the line is ready again.
    QString lineProblem() const { return m_lineProblem; }
    // The server refused the network line because another client holds it.
    bool lineInUseAtServer() const { return m_lineInUse; }
    // What the orbexd service last said of the unit behind the line, for the
    // user; empty while the unit is connected (and on other lines).
    QString unitProblem() const { return m_unitProblem; }
    // What the service said when it last refused a write, for the user.
    QString writeRefusal() const { return m_writeRefusal; }
    quint32 Baud() const { return m_baud; }
    void setBaud(quint32 baud);
    quint8 DataBits() const { return m_dataBits; }
    void setDataBits(quint8 bits) { m_dataBits = bits; }
    TParity Parity() const { return m_parity; }
    void setParity(TParity parity) { m_parity = parity; }
    TStopBit StopBits() const { return m_stopBits; }
    void setStopBits(TStopBit stopBits) { m_stopBits = stopBits; }
    quint32 WinQSizeIn() const { return m_qSizeIn; }
    void setWinQSizeIn(quint32 size) { m_qSizeIn = size; }
    quint32 WinQSizeOut() const { return m_qSizeOut; }
    void setWinQSizeOut(quint32 size) { m_qSizeOut = size; }
    TReceiveMode ReceiveMode() const { return m_receiveMode; }
    void setReceiveMode(TReceiveMode mode) { m_receiveMode = mode; }
    // Text form "#13#10"; writing throws EComError on a bad text.
    QString Terminator() const;
    void setTerminator(const QString& text);

    TNotifyEvent OnPortOpen;
    TNotifyEvent OnPortClose;
    TReceiveProc ReceiveCallBack;
    TStatusChanged OnCTSChanged;
    TStatusChanged OnDSRChanged;
    TStatusChanged OnRingChanged;
    TStatusChanged OnRLSDChanged;
    TNotifyEvent OnError;
    TNotifyEvent OnLineReady;
    // The orbexd service: unitProblem() changed; a write was refused (a
    // monitor's line), nothing reached the unit.
    TNotifyEvent OnUnitState;
    TNotifyEvent OnWriteRefused;

    // Unterminated text kept in rmTERM mode; far longer than any line, the
    // oldest bytes beyond it are dropped.
    static constexpr qsizetype MaxUnterminated = 4096;

    // The words every open failure's message begins with.
    static constexpr const char* OpenFailurePrefix = "TCOMPORT : ";

    // The device path that a port name stands for, by the map file as it is now.
    static QString resolvePortName(const QString& name);

private:
    // Hand-off handlers, on the GUI thread.
    void dataAvailable(qint64 count);
    void lineStatus(quint32 eventMask, quint32 modemStatus);
    void deliver(const QByteArray& data);
    void networkLineEnded();
    // Tells the service's words the line took in; false when a callback
    // closed or destroyed this port.
    bool takeServiceWords();
    // Ends the worker without delivering anything more; raises OnPortClose.
    void release();
    // Calls a copy of a callback, if set (the callback may replace itself);
    // errors go to ErrorReport. False when the callback destroyed or closed
    // this port.
    template <class Callback, class... Args> bool fire(Callback callback, const Args&... args);

    QString m_port;
    quint32 m_baud = 9600;
    quint8 m_dataBits = 8;
    TParity m_parity = TParity::ptNONE;
    TStopBit m_stopBits = TStopBit::sbONE;
    TReceiveMode m_receiveMode = rmTERM;
    std::unique_ptr<TCommThread> m_worker;
    bool m_opened = false;
    int m_openErrorCode = 0;
    quint32 m_qSizeIn = 8192;
    quint32 m_qSizeOut = 8192;
    QByteArray m_terminator{"\r\n"};
    QByteArray m_termBuffer;
    bool m_vanished = false; // the open line has gone away
    bool m_network = false;
    bool m_ready = false; // bytes can go out
    QString m_lineProblem;
    bool m_lineInUse = false;
    QString m_unitProblem;
    QString m_writeRefusal;
    std::string m_serviceSocket; // of an orbexd line, as found at its open
    QString m_serviceUnit;
    quint64 m_generation = 0; // counts opens
};
