// SPDX-License-Identifier: GPL-3.0-or-later
#include "Session.h"

#include "DeviceLine.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <poll.h>
#include <sys/signalfd.h>
#include <unistd.h>

namespace {

// 9600 baud, 10 bits a character (start, 8 data, stop).
constexpr std::chrono::nanoseconds CharacterTime{1'000'000'000LL * 10 / 9600};
// What a real device could hold back; more is dropped.
constexpr qsizetype OutputLimit = 64 * 1024;
// A noisy reply line is followed by 1 to this many random bytes, which sit on a line of their own.
constexpr int NoiseBurstMax = 12;
// After a hang-up that cannot be dropped, reading stops for this long, so poll does not return at
// once over and over.
constexpr std::chrono::milliseconds ReadPause{100};

} // namespace

Session::Session(const Options& options, DeviceLine& line)
    : m_options(options), m_line(line), m_device(options.deviceType), m_random(options.seed) {
    // pace wins over paceMs; with neither, m_byteTime stays zero and nothing is paced.
    // CharacterTime works out to 10,000,000,000 / 9600 = 1,041,666 ns, about 1.04 ms a byte.
    if (options.pace)
        m_byteTime = CharacterTime;
    else if (options.paceMs > 0)
        m_byteTime = std::chrono::milliseconds(options.paceMs);
}

bool Session::openSignals() {
    sigset_t set;
    sigemptyset(&set);
    // The signals are blocked before signalfd is made, so they arrive only through that descriptor
    // and are handled in the loop instead of by their default actions.
    for (int s : {SIGINT, SIGTERM, SIGHUP, SIGUSR1, SIGUSR2, SIGRTMIN})
        sigaddset(&set, s);
    if (sigprocmask(SIG_BLOCK, &set, nullptr) != 0)
        return false;
    m_signals = signalfd(-1, &set, SFD_CLOEXEC | SFD_NONBLOCK);
    return m_signals >= 0;
}

int Session::run() {
    if (!openSignals())
        return 1;
    const Clock::time_point start = Clock::now();
    // A negative value means not scheduled. The end of silence is timed from its start:
    // silentAfterMs 2000 with silentForMs 500 gives silence from 2.0 s to 2.5 s, and without
    // silentForMs it lasts.
    if (m_options.silentAfterMs >= 0) {
        m_silenceStart = start + std::chrono::milliseconds(m_options.silentAfterMs);
        if (m_options.silentForMs >= 0)
            m_silenceEnd = *m_silenceStart + std::chrono::milliseconds(m_options.silentForMs);
    }
    if (m_options.replugAfterMs >= 0)
        m_unplugAt = start + std::chrono::milliseconds(m_options.replugAfterMs);
    playFrontPanel(start);
    for (;;) {
        Clock::time_point now = Clock::now();
        followSchedule(now);
        // Failing to make a new line ends the emulator with status 1.
        if (m_plugInAt && now >= *m_plugInAt && !plugIn())
            return 1;
        flushOutput(now);

        // While paused, the line is polled without POLLIN, but poll still reports POLLHUP and
        // POLLERR, and the end of the pause is one of the deadlines that wake it.
        const bool readPaused = m_readPauseUntil && now < *m_readPauseUntil;
        // A negative descriptor (no host, or no listener) is not waited on.
        pollfd fds[3] = {
            {m_signals, POLLIN, 0}, {m_line.fd(), 0, 0}, {m_line.listenFd(), POLLIN, 0}};
        if (!readPaused)
            fds[1].events |= POLLIN;
        // POLLOUT is asked for only after a write hit EAGAIN; a line that is always writable would
        // otherwise wake poll without pause.
        if (!m_out.isEmpty() && m_outBlocked)
            fds[1].events |= POLLOUT;
        int timeoutMs = -1;
        if (const auto deadline = nextDeadline()) {
            // Rounded up to whole milliseconds so poll does not wake just before the deadline and
            // spin: 2.3 ms left waits 3 ms. Capped at 60 s; with no deadline poll waits without
            // limit.
            const auto wait = std::chrono::ceil<std::chrono::milliseconds>(*deadline - now);
            timeoutMs = int(std::clamp<qint64>(wait.count(), 0, 60'000));
        }
        // revents were zeroed when fds was built, so after EINTR the checks below find nothing and
        // the loop just goes round again.
        if (::poll(fds, 3, timeoutMs) < 0 && errno != EINTR)
            return 1;
        now = Clock::now();
        if ((fds[0].revents & POLLIN) && !handleSignal())
            return 0;
        // While unplugged, the listener, client and accept events are all skipped until plugIn()
        // succeeds.
        if (m_plugInAt)
            continue; // unplugged: there is no line
        // A client that is refused makes acceptHost() return false and leaves the current host's
        // state alone.
        if ((fds[2].revents & POLLIN) && m_line.acceptHost())
            forgetHost();
        if (fds[1].revents & POLLOUT)
            m_outBlocked = false;
        // Hang-ups and errors are passed to readFromHost too, where read returns 0 or fails and
        // the host is dropped or reading is paused.
        if (fds[1].fd >= 0 && (fds[1].revents & (POLLIN | POLLHUP | POLLERR)))
            readFromHost(now);
    }
}

bool Session::handleSignal() {
    signalfd_siginfo info{};
    // The descriptor is non-blocking, so this reads every signal that came in since the last poll
    // and stops on EAGAIN.
    while (::read(m_signals, &info, sizeof info) == ssize_t(sizeof info)) {
        if (info.ssi_signo == SIGUSR2) {
            // Ignored while already unplugged, so a second SIGUSR2 does not stretch the outage;
            // followSchedule() carries out the unplug on the next round.
            if (!m_plugInAt)
                m_unplugAt = Clock::now();
            continue;
        }
        if (int(info.ssi_signo) == SIGRTMIN) {
            playFrontPanel(Clock::now());
            continue;
        }
        // SIGINT, SIGTERM and SIGHUP end the session, and any signals still queued behind them are
        // left unread.
        if (info.ssi_signo != SIGUSR1)
            return false;
        setSilent(!m_silent);
    }
    return true;
}

void Session::readFromHost(Clock::time_point now) {
    char buffer[4096];
    const ssize_t n = ::read(m_line.fd(), buffer, sizeof buffer);
    if (n <= 0) {
        if (n < 0 && (errno == EAGAIN || errno == EINTR))
            return;
        // A client that left is gone; a pseudo-terminal's hang-up stays:
        // do not spin on it.
        if (m_line.dropHost())
            forgetHost();
        else
            m_readPauseUntil = now + ReadPause;
        return;
    }
    // The bytes are still read, so they do not pile up in the line; they are simply dropped.
    if (m_silent)
        return; // a switched-off device hears nothing
    queue(m_device.receive(QByteArray(buffer, n)), now);
}

void Session::queue(const QByteArray& replies, Clock::time_point now) {
    if (replies.isEmpty())
        return;
    // Pacing restarts only when nothing is waiting, so a reply queued behind earlier ones keeps
    // the running schedule.
    if (m_out.isEmpty()) {
        m_paceOrigin = now;
        m_pacedSent = 0;
    }
    std::bernoulli_distribution noise(m_options.noiseRate);
    std::uniform_int_distribution<int> burstLength(1, NoiseBurstMax);
    std::uniform_int_distribution<int> byte(0, 255);
    // Each piece keeps what came before its '\n': "A\r\nB\r\n" splits into "A\r", "B\r" and "",
    // the empty piece is skipped, and the text comes out unchanged.
    for (const QByteArray& line : replies.split('\n')) {
        if (line.isEmpty())
            continue;
        m_out += line + '\n';
        // Each line independently gets noise with probability noiseRate.
        if (!noise(m_random))
            continue;
        for (int i = burstLength(m_random); i > 0; --i) {
            char c;
            // Noise never contains CR or LF, so it cannot end a reply line early; it gets its own
            // CRLF instead.
            do
                c = char(byte(m_random));
            while (c == '\r' || c == '\n');
            m_out += c;
        }
        m_out += "\r\n";
    }
    // The oldest bytes go first: with 70,000 bytes queued, the first 4,464 are removed, which can
    // cut a line at its front.
    if (m_out.size() > OutputLimit)
        m_out.remove(0, m_out.size() - OutputLimit);
}

void Session::flushOutput(Clock::time_point now) {
    if (m_out.isEmpty() || m_outBlocked || m_line.fd() < 0)
        return;
    qsizetype allowed = m_out.size();
    if (m_byteTime.count() > 0) {
        // One byte is due at the origin and one more for each byte time after it: with 1 ms a
        // byte, 3.5 ms after the origin, due is 3 + 1 = 4, so with 2 already sent, 2 more may go.
        const qint64 due = (now - m_paceOrigin) / m_byteTime + 1;
        allowed = qMin<qsizetype>(allowed, qMax<qint64>(0, due - m_pacedSent));
    }
    // Nothing is due yet; nextDeadline() wakes the loop when the next byte falls due.
    if (allowed == 0)
        return;
    const ssize_t n = ::write(m_line.fd(), m_out.constData(), size_t(allowed));
    // Only what was written leaves the queue, so after a short write the rest goes later; errors
    // other than EAGAIN leave the queue for the next round.
    if (n > 0) {
        m_out.remove(0, n);
        m_pacedSent += n;
    } else if (n < 0 && errno == EAGAIN) {
        m_outBlocked = true;
    }
}

void Session::followSchedule(Clock::time_point now) {
    // Unplugging comes first, so front-panel steps due in the same round find m_plugInAt set and
    // their replies are not queued.
    if (m_unplugAt && now >= *m_unplugAt)
        unplug(now);
    if (m_silenceStart && now >= *m_silenceStart) {
        m_silenceStart.reset();
        setSilent(true);
    }
    // Silence cannot end before it has begun; if both fall due in one round, it is turned on and
    // then off.
    if (!m_silenceStart && m_silenceEnd && now >= *m_silenceEnd) {
        m_silenceEnd.reset();
        setSilent(false);
    }
    // Steps due together go out in their order; each next one is timed from
    // when the one before was due, so a quick sequence keeps its spacing.
    const std::vector<FrontPanelStep>& steps = m_options.frontPanel;
    // Steps go on while the device is silent or unplugged: the device still receives each step,
    // and only its replies are dropped.
    while (m_frontPanelAt && now >= *m_frontPanelAt) {
        const FrontPanelStep& step = steps[m_frontPanelStep];
        const QByteArray replies = m_device.frontPanel(step.index, step.value);
        if (!m_silent && !m_plugInAt)
            queue(replies, now);
        if (++m_frontPanelStep == steps.size())
            m_frontPanelAt.reset();
        else
            *m_frontPanelAt += std::chrono::milliseconds(steps[m_frontPanelStep].afterMs);
    }
}

void Session::playFrontPanel(Clock::time_point now) {
    // With no steps, the running schedule is left unchanged; otherwise a replay starts again at
    // the first step, even if an earlier play is only part way through.
    if (m_options.frontPanel.empty())
        return;
    m_frontPanelStep = 0;
    m_frontPanelAt = now + std::chrono::milliseconds(m_options.frontPanel.front().afterMs);
}

void Session::unplug(Clock::time_point now) {
    m_unplugAt.reset();
    m_line.unplug();
    forgetHost();
    // The line comes back unpluggedForMs after the moment the unplug actually happened.
    m_plugInAt = now + std::chrono::milliseconds(m_options.unpluggedForMs);
}

void Session::forgetHost() {
    // The old queue would otherwise reach the next host, and a new descriptor starts out writable.
    m_out.clear();
    m_outBlocked = false;
    m_readPauseUntil.reset();
    m_device.resetInput();
}

bool Session::plugIn() {
    m_plugInAt.reset();
    QString error;
    if (!m_line.plugIn(error)) {
        std::fprintf(stderr, "orbex-devsim: %s\n", qPrintable(error));
        return false;
    }
    // The new line's name goes to stdout just as it did at start-up, flushed so that a reader on a
    // pipe learns the new slave path or port at once.
    std::printf("%s\n", qPrintable(m_line.name()));
    std::fflush(stdout);
    return true;
}

void Session::setSilent(bool silent) {
    m_silent = silent;
    if (silent) {
        // Pending replies are dropped, and any partly received command is discarded so it cannot
        // join up with bytes heard later.
        m_out.clear();
        m_device.resetInput();
    }
}

std::optional<Session::Clock::time_point> Session::nextDeadline() const {
    std::optional<Clock::time_point> next;
    auto consider = [&next](const std::optional<Clock::time_point>& t) {
        if (t && (!next || *t < *next))
            next = t;
    };
    // Only the silence bound that followSchedule() can act on next counts: the start while it is
    // still pending, and the end after that.
    consider(m_silenceStart ? m_silenceStart : m_silenceEnd);
    consider(m_readPauseUntil);
    consider(m_unplugAt);
    consider(m_plugInAt);
    consider(m_frontPanelAt);
    if (m_byteTime.count() > 0 && !m_out.isEmpty() && !m_outBlocked)
        consider(m_paceOrigin + m_pacedSent * m_byteTime);
    return next;
}
