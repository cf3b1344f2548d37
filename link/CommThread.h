// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ComPort.h"
#include "DeviceLine.h"
#include "WakeSignal.h"

#include <QByteArray>
#include <QString>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// Port events handed to the GUI thread, as bits of one mask.
namespace CommEvent {
constexpr quint32 RxChar = 0x0001;  // bytes arrived
constexpr quint32 TxReady = 0x0004; // the port takes more of the queued bytes
constexpr quint32 Cts = 0x0008;
constexpr quint32 Dsr = 0x0010;
constexpr quint32 Rlsd = 0x0020;
constexpr quint32 Err = 0x0080; // line error: framing, overrun, parity, break
constexpr quint32 Ring = 0x0100;
constexpr quint32 HangUp = 0x8000;     // the line vanished (adapter unplugged, peer gone)
constexpr quint32 LineReady = 0x10000; // a network line is connected and set up
} // namespace CommEvent

// Modem-line states passed with the line events: the lines as they are after
// the change.
namespace ModemStatus {
constexpr quint32 Cts = 0x0010;
constexpr quint32 Dsr = 0x0020;
constexpr quint32 Ring = 0x0040;
constexpr quint32 Rlsd = 0x0080;
} // namespace ModemStatus

// Modem-line events between two samples of the line; pure, so it can be
// checked without a port that has modem lines.
quint32 modemEvents(const serial::ModemLines& before,
                    const std::optional<serial::LineCounters>& countsBefore,
                    const serial::ModemLines& now,
                    const std::optional<serial::LineCounters>& countsNow);
quint32 modemStatusBits(const serial::ModemLines& lines);

// The worker of one open port. It owns the port descriptor for its whole
// life. A thread sleeps in one poll on the port and a wake signal; each port
// event is handed to the GUI thread (the thread of the context object given
// to Start), and the worker waits until the handler there has run or a stop
// is requested. Ports with modem lines get a second thread that sleeps in
// TIOCMIWAIT and hands over the same way. Reads, writes and callbacks happen
// on the GUI thread only.
//
// A line that must first be brought up (a network line, see DeviceLine) is
// brought up by the same thread, which then hands over LineReady, or HangUp
// with lineProblem() telling why; bytes written before are dropped.
class TCommThread {
public:
    // Resolving, connecting and the COM port negotiation of a network line together.
    static constexpr std::chrono::seconds ConnectLimit{5};

    // Takes the line the port opened; see isOpen()/openError().
    explicit TCommThread(std::unique_ptr<DeviceLine> line);
    // Stops the threads, then closes the port.
    ~TCommThread();
    TCommThread(const TCommThread&) = delete;
    TCommThread& operator=(const TCommThread&) = delete;

    bool isOpen() const { return m_line != nullptr; }
    // Why a network line could not be connected or went away; read after HangUp.
    net::Problem lineProblem() const;
    QString openError() const;
    int openErrorCode() const { return m_openError; } // an errno value

    // Applies the line parameters; returns an empty text or what went wrong.
    QString SetLineParams(quint32 baud, quint8 dataBits, TParity parity, TStopBit stopBits);
    void Start(QObject* guiContext);
    // Ends the threads within bounded time, then runs the hand-offs still
    // pending and reads the bytes that already arrived, so nothing received
    // before the stop is lost. The handlers may destroy this worker.
    void Stop();

    qint64 ReadBytes(char* buffer, qint64 count);
    // The line's own words taken in by the reads so far (see DeviceLine::takeWords).
    std::vector<std::string> TakeLineWords() { return m_line->takeWords(); }
    // Queues the bytes and writes what the port takes now; the rest goes out
    // when the port reports room. Never blocks.
    void WriteBytes(const QByteArray& data);

    std::function<void(qint64 count)> OnDataAvailable;
    std::function<void(quint32 eventMask, quint32 modemStatus)> OnLineStatus;

private:
    struct HandOff;
    struct Shared;

    void watchPort();
    void watchModem();
    // Runs on the worker threads; false once a stop was requested.
    bool handOff(quint32 eventMask, quint32 modemStatus);
    bool stopRequested() const;
    // Run on the GUI thread.
    void service(quint32 eventMask, quint32 modemStatus);
    void runPending();
    void flushWrites();
    // Brings the line up; false once a stop was requested.
    bool startLine();

    int m_openError = 0;
    std::unique_ptr<DeviceLine> m_line;
    std::atomic<bool> m_ready{true}; // bytes may go out (a network line: once connected)
    serial::WakeSignal m_wake;
    std::shared_ptr<Shared> m_shared;
    QObject* m_context = nullptr;
    std::thread m_portThread;
    std::thread m_modemThread;
    std::atomic<bool> m_modemThreadDone{false};
    std::atomic<bool> m_watchPort{true};
    std::atomic<bool> m_wantWrite{false};
    std::atomic<bool> m_reportHangUp{false}; // a write found the line gone

    // GUI thread only.
    QByteArray m_outQueue;
    qsizetype m_outSent = 0;
    std::optional<serial::LineCounters> m_lastCounters;
};
