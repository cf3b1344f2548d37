// SPDX-License-Identifier: GPL-3.0-or-later
#include "CommThread.h"

#include "Errors.h"
#include "ThreadInterrupter.h"

#include <QMetaObject>
#include <QObject>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <poll.h>

// One hand-off in flight: the worker waits until the GUI thread marks it done.
struct TCommThread::HandOff {
    quint32 eventMask = 0;
    quint32 modemStatus = 0;
    bool done = false;
};

// What the worker threads and the queued GUI calls share. It outlives the
// worker when a queued call is still waiting in the event loop; `owner` is
// cleared (on the GUI thread) once the worker has stopped and run what was
// pending, so such a late call finds nothing to do.
struct TCommThread::Shared {
    std::mutex mutex;
    std::condition_variable changed;
    bool stop = false;
    TCommThread* owner = nullptr; // GUI thread only
    std::deque<std::shared_ptr<HandOff>> pending;

    void finish(HandOff& call) {
        {
            std::lock_guard lock(mutex);
            call.done = true;
        }
        changed.notify_all();
    }
    // Takes this call from the pending ones; false when Stop already ran it.
    bool take(const std::shared_ptr<HandOff>& call) {
        std::lock_guard lock(mutex);
        const auto at = std::find(pending.begin(), pending.end(), call);
        if (at == pending.end())
            return false;
        pending.erase(at);
        return true;
    }
    std::shared_ptr<HandOff> takeFirst() {
        std::lock_guard lock(mutex);
        if (pending.empty())
            return nullptr;
        auto call = pending.front();
        pending.pop_front();
        return call;
    }
};

namespace {

quint32 countDelta(int before, int now, quint32 event) {
    return before != now ? event : 0;
}

} // namespace

quint32 modemEvents(const serial::ModemLines& before,
                    const std::optional<serial::LineCounters>& countsBefore,
                    const serial::ModemLines& now,
                    const std::optional<serial::LineCounters>& countsNow) {
    if (countsBefore && countsNow) {
        // The counts also catch a line that toggled and came back.
        return countDelta(countsBefore->cts, countsNow->cts, CommEvent::Cts) |
               countDelta(countsBefore->dsr, countsNow->dsr, CommEvent::Dsr) |
               countDelta(countsBefore->carrier, countsNow->carrier, CommEvent::Rlsd) |
               countDelta(countsBefore->ring, countsNow->ring, CommEvent::Ring);
    }
    return (before.cts != now.cts ? CommEvent::Cts : 0) |
           (before.dsr != now.dsr ? CommEvent::Dsr : 0) |
           (before.carrier != now.carrier ? CommEvent::Rlsd : 0) |
           (before.ring != now.ring ? CommEvent::Ring : 0);
}

quint32 modemStatusBits(const serial::ModemLines& lines) {
    return (lines.cts ? ModemStatus::Cts : 0) | (lines.dsr ? ModemStatus::Dsr : 0) |
           (lines.ring ? ModemStatus::Ring : 0) | (lines.carrier ? ModemStatus::Rlsd : 0);
}

TCommThread::TCommThread(std::unique_ptr<DeviceLine> line)
    : m_openError(line->openError()), m_line(m_openError == 0 ? std::move(line) : nullptr),
      m_ready(m_line && m_line->readyAtOpen()), m_shared(std::make_shared<Shared>()) {
    if (!m_line)
        return;
    if (!m_wake.isValid()) {
        m_openError = errno;
        m_line.reset();
        return;
    }
    m_lastCounters = m_line->counters();
}

TCommThread::~TCommThread() {
    m_shared->owner = nullptr; // nothing pending runs for a worker going away
    Stop();
}

QString TCommThread::openError() const {
    return QString::fromStdString(serial::errorText(m_openError));
}

net::Problem TCommThread::lineProblem() const {
    return m_line ? m_line->problem() : net::Problem{};
}

QString TCommThread::SetLineParams(quint32 baud, quint8 dataBits, TParity parity,
                                   TStopBit stopBits) {
    // The serial layer keeps the port component's order.
    const serial::LineSettings settings{baud, dataBits, serial::Parity(parity),
                                        serial::StopBits(stopBits)};
    return QString::fromStdString(m_line->configure(settings));
}

void TCommThread::Start(QObject* guiContext) {
    m_context = guiContext;
    m_shared->owner = this;
    m_portThread = std::thread([this] { watchPort(); });
    if (m_line->modemLines()) {
        serial::prepareInterrupts();
        m_modemThread = std::thread([this] { watchModem(); });
    }
}

void TCommThread::Stop() {
    {
        std::lock_guard lock(m_shared->mutex);
        m_shared->stop = true;
    }
    m_shared->changed.notify_all();
    m_wake.raise();
    if (m_portThread.joinable())
        m_portThread.join();
    if (m_modemThread.joinable()) {
        // The modem wait can only be left by a signal; repeat it in case it
        // landed just before the thread entered the wait.
        while (!m_modemThreadDone) {
            serial::interruptThread(m_modemThread.native_handle());
            std::unique_lock lock(m_shared->mutex);
            m_shared->changed.wait_for(lock, std::chrono::milliseconds(10),
                                       [this] { return m_modemThreadDone.load(); });
        }
        m_modemThread.join();
    }
    runPending();
}

void TCommThread::runPending() {
    // The handlers may close the port and so destroy this worker: `shared`
    // outlives it, and `this` is only compared afterwards.
    const auto shared = m_shared;
    while (const auto call = shared->takeFirst()) {
        if (shared->owner != this)
            return;
        ErrorReport::guarded([&] { service(call->eventMask, call->modemStatus); });
    }
    // Bytes that came after the worker's last look at the line.
    if (shared->owner == this && m_line->bytesWaiting() > 0)
        ErrorReport::guarded([&] { service(CommEvent::RxChar, 0); });
    if (shared->owner == this)
        shared->owner = nullptr;
}

bool TCommThread::stopRequested() const {
    std::lock_guard lock(m_shared->mutex);
    return m_shared->stop;
}

bool TCommThread::handOff(quint32 eventMask, quint32 modemStatus) {
    auto call = std::make_shared<HandOff>(HandOff{eventMask, modemStatus});
    {
        std::lock_guard lock(m_shared->mutex);
        if (m_shared->stop)
            return false;
        m_shared->pending.push_back(call);
    }
    // A queued call and a wait that the stop request also ends: Close, which
    // joins this thread from the GUI thread, can never wait on a hand-off.
    // Stop runs the calls still pending once the threads have ended.
    QMetaObject::invokeMethod(
        m_context,
        [shared = m_shared, call] {
            if (shared->take(call) && shared->owner)
                ErrorReport::guarded(
                    [&] { shared->owner->service(call->eventMask, call->modemStatus); });
            shared->finish(*call);
        },
        Qt::QueuedConnection);
    std::unique_lock lock(m_shared->mutex);
    m_shared->changed.wait(lock, [&] { return call->done || m_shared->stop; });
    return !m_shared->stop;
}

bool TCommThread::startLine() {
    switch (m_line->start(m_wake.fd(), ConnectLimit)) {
    case DeviceLine::Start::Open:
        return true;
    case DeviceLine::Start::Connected:
        m_ready = true;
        return handOff(CommEvent::LineReady | (m_line->hasInput() ? CommEvent::RxChar : 0), 0);
    case DeviceLine::Start::Failed:
        m_watchPort = false;
        return handOff(CommEvent::HangUp, 0);
    case DeviceLine::Start::Stopped:
        break;
    }
    return false;
}

void TCommThread::watchPort() {
    if (!startLine())
        return;
    const short hangUp = m_line->hangUpEvents();
    for (;;) {
        pollfd fds[2] = {{m_wake.fd(), POLLIN, 0}, {-1, 0, 0}};
        // A vanished line reports POLLHUP on every poll: stop watching it.
        if (m_watchPort)
            fds[1] = {m_line->fd(), short(POLLIN | hangUp | (m_wantWrite ? POLLOUT : 0)), 0};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            fds[1].revents = POLLERR;
        }
        if (fds[0].revents != 0) {
            m_wake.clear();
            if (stopRequested())
                return;
        }
        quint32 mask = m_reportHangUp.exchange(false) ? CommEvent::HangUp : 0;
        if (fds[1].revents & POLLIN)
            mask |= CommEvent::RxChar;
        if (fds[1].revents & POLLOUT)
            mask |= CommEvent::TxReady;
        if (fds[1].revents & (POLLHUP | POLLERR | POLLNVAL | hangUp))
            mask |= CommEvent::HangUp;
        if (mask & CommEvent::HangUp)
            m_watchPort = false;
        if (mask != 0 && !handOff(mask, 0))
            return;
    }
}

void TCommThread::watchModem() {
    serial::ModemLines before = m_line->modemLines().value_or(serial::ModemLines{});
    auto countsBefore = m_line->counters();
    while (!stopRequested()) {
        const auto now = m_line->modemLines();
        if (!now)
            break; // the line is gone; the port watcher reports that
        const auto countsNow = m_line->counters();
        const quint32 mask = modemEvents(before, countsBefore, *now, countsNow);
        before = *now;
        countsBefore = countsNow;
        if (mask != 0) {
            if (!handOff(mask, modemStatusBits(*now)))
                break;
            continue;
        }
        const int error = m_line->waitModemChange();
        if (error != 0 && error != EINTR)
            break;
    }
    {
        std::lock_guard lock(m_shared->mutex);
        m_modemThreadDone = true;
    }
    m_shared->changed.notify_all();
}

void TCommThread::service(quint32 eventMask, quint32 modemStatus) {
    const auto shared = m_shared;
    if (eventMask & (CommEvent::TxReady | CommEvent::LineReady))
        flushWrites();
    // Line errors since the last event; the counts are the kernel's.
    const auto counters = m_line->counters();
    if (counters && m_lastCounters && counters->errorsSince(*m_lastCounters))
        eventMask |= CommEvent::Err;
    if (counters)
        m_lastCounters = counters;

    if (eventMask & CommEvent::RxChar) {
        const auto count = qint64(m_line->bytesWaiting());
        // A copy: the handler may close the port and so destroy this worker.
        if (const auto handler = OnDataAvailable)
            handler(count);
        if (shared->owner != this)
            return; // closed from inside the callback
    }
    eventMask &= ~(CommEvent::RxChar | CommEvent::TxReady);
    if (const auto handler = OnLineStatus; eventMask != 0 && handler)
        handler(eventMask, modemStatus);
}

qint64 TCommThread::ReadBytes(char* buffer, qint64 count) {
    for (;;) {
        const ssize_t n = m_line->read(buffer, size_t(count));
        if (n < 0 && errno == EINTR)
            continue;
        if (m_line->outputPending())
            flushWrites(); // the line's protocol answered the other side
        return n;
    }
}

void TCommThread::WriteBytes(const QByteArray& data) {
    m_outQueue += data;
    flushWrites();
}

void TCommThread::flushWrites() {
    if (!m_ready)
        return;
    if (!m_line->flushOutput()) {
        m_reportHangUp = true;
        m_wake.raise();
    }
    while (m_outSent < m_outQueue.size()) {
        const char* data = m_outQueue.constData() + m_outSent;
        const auto count = size_t(m_outQueue.size() - m_outSent);
        const ssize_t n = m_line->write(data, count);
        if (n > 0) {
            m_outSent += n;
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && errno == EAGAIN) {
            break;
        } else {
            // The line is gone: drop what waits and let the worker report it.
            m_outSent = m_outQueue.size();
            m_reportHangUp = true;
            m_wake.raise();
        }
    }
    if (m_outSent == m_outQueue.size()) {
        m_outQueue.clear();
        m_outSent = 0;
    }
    const bool pending = !m_outQueue.isEmpty() || m_line->outputPending();
    if (m_wantWrite.exchange(pending) != pending && pending)
        m_wake.raise();
}
