// SPDX-License-Identifier: GPL-3.0-or-later
#include "SignalCloser.h"

#include <QSocketNotifier>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
// File scope lets the signal handler, which receives no object, reach the write end: onSignal
// writes to [1] and readSignal reads from [0].
int signalPipe[2] = {-1, -1};
constexpr int Signals[] = {SIGTERM, SIGINT, SIGHUP};

// Runs inside the signal and does nothing but write one byte naming the signal, because write may
// be called from a handler while Qt calls may not.
void onSignal(int signal) {
    // The interrupted code may be about to read errno.
    const int savedErrno = errno;
    const char byte = char(signal);
    // Nothing to do if the pipe is full: a close is already on its way.
    [[maybe_unused]] const auto written = ::write(signalPipe[1], &byte, 1);
    errno = savedErrno;
}
} // namespace

SignalCloser::SignalCloser(std::function<void()> onSignal_, QObject* parent)
    : QObject(parent), m_onSignal(std::move(onSignal_)) {
    // With non-blocking ends, a full buffer makes the handler's write fail rather than hang, and
    // readSignal's loop stops once the socket is drained. On failure no handler is installed and
    // m_notifier stays null.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, signalPipe) != 0) {
        qWarning("Cannot watch for termination signals");
        return;
    }
    m_notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &SignalCloser::readSignal);
    // SA_RESTART resumes system calls that the signal interrupted instead of failing them with
    // EINTR.
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : Signals)
        ::sigaction(signal, &action, nullptr);
}

SignalCloser::~SignalCloser() {
    // A null notifier means the constructor failed before any handler was installed, so there is
    // nothing to undo.
    if (!m_notifier)
        return;
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    for (const int signal : Signals)
        ::sigaction(signal, &action, nullptr);
    ::close(signalPipe[0]);
    ::close(signalPipe[1]);
    signalPipe[0] = signalPipe[1] = -1;
}

void SignalCloser::readSignal() {
    char bytes[16];
    ssize_t count = 0;
    bool closing = false;
    bool hangUp = false;
    // Drains every pending byte and then acts once. For example, SIGINT plus SIGHUP with a hang-up
    // handler set calls m_onHangUp and then m_onSignal, once each. A SIGHUP with no hang-up
    // handler counts as closing.
    while ((count = ::read(signalPipe[0], bytes, sizeof bytes)) > 0)
        for (ssize_t i = 0; i < count; ++i) {
            const bool ownHangUp = bytes[i] == SIGHUP && m_onHangUp;
            hangUp = hangUp || ownHangUp;
            closing = closing || !ownHangUp;
        }
    if (hangUp)
        m_onHangUp();
    if (closing)
        m_onSignal();
}
