// SPDX-License-Identifier: GPL-3.0-or-later
#include "NetworkStream.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace net {

namespace {

using Clock = std::chrono::steady_clock;

// A server that refuses a user says so at once; text later than this is the device's.
constexpr auto EarlyWindow = std::chrono::seconds(2);
// However much the server sends in its first two seconds, at most this many bytes of it are kept.
constexpr std::size_t EarlyTextLimit = 200;

// A peer that vanished without a word: keep-alive probes after 5 s of
// silence, 3 probes 2 s apart; data left unacknowledged for 10 s also ends it.
constexpr int KeepIdleS = 5;
// A silent peer is thus given up after about 5 + 3 × 2 = 11 s without an answer.
constexpr int KeepIntervalS = 2;
constexpr int KeepCount = 3;
constexpr unsigned UserTimeoutMs = 10000;

// A server that closes at once: a refusal when its words say the line is in
// use ("Port already in use"), else a plain close with what it said.
Problem closedSaying(const std::string& text) {
    // A lower-cased copy makes the match ignore case: "Port Already In Use" gives InUse, "bye"
    // gives Closed. The detail keeps the text as it was sent.
    std::string lower = text;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return {lower.find("in use") != std::string::npos ? Failure::InUse : Failure::Closed, text};
}

} // namespace

// The time left is recomputed each round, so after EINTR or an empty poll it waits only for the
// rest. The wake descriptor is checked first, so a stop wins when both descriptors are ready.
Wait awaitDescriptor(int fd, short events, int wakeFd, Clock::time_point deadline, short* revents) {
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0)
            return Wait::TimedOut;
        pollfd fds[2] = {{wakeFd, POLLIN, 0}, {fd, events, 0}};
        // duration_cast truncates, hence the extra millisecond: with 2.9 ms left, left is 2 and
        // poll waits 3, so the wait reaches the deadline rather than stopping up to 1 ms short.
        const int n = ::poll(fds, 2, int(left.count()) + 1);
        if (n < 0 && errno == EINTR)
            continue;
        if (fds[0].revents != 0)
            return Wait::Stopped; // the wake signal stays raised for the caller
        if (n > 0 && fds[1].revents != 0) {
            if (revents)
                *revents = fds[1].revents;
            return Wait::Ready;
        }
    }
}

// One name look-up, shared with the thread that runs it, which may outlive the stream.
struct NetworkStream::Lookup {
    std::mutex mutex;
    int error = 0;
    int systemError = 0; // with EAI_SYSTEM
    addrinfo* result = nullptr;
    // Made readable by the look-up thread's one write when it ends. It is negative when eventfd
    // failed, which resolve reports as a system error.
    int doneFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);

    // Runs when the last of the stream and the thread lets go, so a result that arrives after the
    // stream gave up waiting is still freed.
    ~Lookup() {
        if (result)
            ::freeaddrinfo(result);
        if (doneFd >= 0)
            ::close(doneFd);
    }
};

NetworkStream::NetworkStream(Endpoint endpoint) : m_endpoint(std::move(endpoint)) {}

NetworkStream::~NetworkStream() {
    if (m_fd >= 0)
        ::close(m_fd);
}

// Each failure in establish ends here or in failWithError: the socket is closed, fd() is -1 and
// problem() says why.
void NetworkStream::fail(Failure failure, std::string detail) {
    m_problem = {failure, std::move(detail)};
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

void NetworkStream::failWithError(int error) {
    fail(Failure::SystemError, std::strerror(error));
    m_problem.error = error;
}

bool NetworkStream::await(int fd, short events, int wakeFd, Clock::time_point deadline,
                          short* revents, Failure onTimeout) {
    switch (awaitDescriptor(fd, events, wakeFd, deadline, revents)) {
    case Wait::Ready:
        return true;
    case Wait::TimedOut:
        fail(onTimeout);
        return false;
    case Wait::Stopped:
        fail(Failure::Stopped);
        return false;
    }
    return false;
}

// The first bound that applies wins: the decoder's own complaint, then queued output, then data
// piling up before the COM port is Ready. Raw TCP always yields empty.
std::string NetworkStream::brokenBound() const {
    if (!m_telnet)
        return {};
    if (!m_telnet->misbehaviour().empty())
        return m_telnet->misbehaviour();
    if (m_raw.size() > OutputLimit)
        return "Telnet requests without reading the answers (more than " +
               std::to_string(OutputLimit) + " bytes)";
    if (m_telnet->comPort() != Telnet::ComPort::Ready && m_inbox.size() > NegotiationDataLimit)
        return "more than " + std::to_string(NegotiationDataLimit) +
               " data bytes before answering the COM port control";
    return {};
}

// One deadline covers every phase: with 5000 ms and a look-up that takes 1200 ms, connecting and
// negotiating share the 3800 ms left. The early-text window counts from the connection, not from
// the look-up.
bool NetworkStream::establish(int wakeFd, std::chrono::milliseconds limit) {
    const auto deadline = Clock::now() + limit;
    if (!resolve(wakeFd, deadline) || !connectAny(wakeFd, deadline))
        return false;
    tune();
    m_connectedAt = Clock::now();
    if (m_endpoint.scheme == Scheme::Tcp)
        return true;
    return negotiate(wakeFd, deadline);
}

void NetworkStream::startLookup() {
    // The thread captures copies of the shared Lookup, host and port, never the stream, so it may
    // outlive the stream.
    std::thread([lookup = m_lookup, host = m_endpoint.host, port = m_endpoint.port] {
        addrinfo hints{};
        hints.ai_family = AF_UNSPEC;
        hints.ai_socktype = SOCK_STREAM;
        hints.ai_flags = AI_NUMERICSERV;
        addrinfo* result = nullptr;
        const int error = ::getaddrinfo(host.c_str(), port.c_str(), &hints, &result);
        const int systemError = errno;
        std::lock_guard lock(lookup->mutex);
        lookup->error = error;
        lookup->systemError = systemError;
        lookup->result = result;
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t n = ::write(lookup->doneFd, &one, sizeof one);
    }).detach();
}

bool NetworkStream::resolve(int wakeFd, Clock::time_point deadline) {
    m_lookup = std::make_shared<Lookup>();
    if (m_lookup->doneFd < 0) {
        failWithError(errno);
        return false;
    }
    // No thread to be had (a process at its limit) fails this open, not the program.
    try {
        startLookup();
    } catch (const std::system_error& e) {
        failWithError(e.code().value());
        return false;
    }
    // On a time-out or a stop the thread keeps running; its result lands in a Lookup that nothing
    // waits for any more.
    if (!await(m_lookup->doneFd, POLLIN, wakeFd, deadline, nullptr, Failure::TimedOut))
        return false;
    std::lock_guard lock(m_lookup->mutex);
    if (m_lookup->error != 0) {
        // For EAI_SYSTEM the real reason is the errno the thread saved, not gai_strerror's text.
        fail(Failure::HostNotFound, m_lookup->error == EAI_SYSTEM
                                        ? std::strerror(m_lookup->systemError)
                                        : ::gai_strerror(m_lookup->error));
        return false;
    }
    return true;
}

bool NetworkStream::connectAny(int wakeFd, Clock::time_point deadline) {
    std::size_t left = 0;
    for (const addrinfo* a = m_lookup->result; a; a = a->ai_next)
        ++left;
    // An empty address list thus reports Refused; otherwise the last address's error decides the
    // failure.
    int lastError = ECONNREFUSED;
    for (const addrinfo* a = m_lookup->result; a; a = a->ai_next, --left) {
        m_fd =
            ::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
        if (m_fd < 0) {
            lastError = errno;
            continue;
        }
        int error = ::connect(m_fd, a->ai_addr, a->ai_addrlen) == 0 ? 0 : errno;
        if (error == EINPROGRESS) {
            // Each address its share of the time left, so that one that
            // swallows packets (often the IPv6 one) leaves time for the next.
            const auto share = Clock::now() + (deadline - Clock::now()) / left;
            switch (awaitDescriptor(m_fd, POLLOUT, wakeFd, share, nullptr)) {
            case Wait::Ready: {
                socklen_t size = sizeof error;
                // SO_ERROR holds the outcome of the non-blocking connect: 0 on success, else its
                // errno.
                if (::getsockopt(m_fd, SOL_SOCKET, SO_ERROR, &error, &size) != 0)
                    error = errno;
                break;
            }
            case Wait::TimedOut:
                error = ETIMEDOUT;
                break;
            case Wait::Stopped:
                fail(Failure::Stopped);
                return false;
            }
        }
        if (error == 0)
            return true;
        lastError = error;
        ::close(m_fd);
        m_fd = -1;
    }
    if (lastError == ECONNREFUSED)
        fail(Failure::Refused);
    else if (lastError == ETIMEDOUT)
        fail(Failure::TimedOut);
    else
        failWithError(lastError);
    return false;
}

void NetworkStream::tune() const {
    const int on = 1;
    ::setsockopt(m_fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on); // one command, one packet
    ::setsockopt(m_fd, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on);
    ::setsockopt(m_fd, IPPROTO_TCP, TCP_KEEPIDLE, &KeepIdleS, sizeof KeepIdleS);
    ::setsockopt(m_fd, IPPROTO_TCP, TCP_KEEPINTVL, &KeepIntervalS, sizeof KeepIntervalS);
    ::setsockopt(m_fd, IPPROTO_TCP, TCP_KEEPCNT, &KeepCount, sizeof KeepCount);
    ::setsockopt(m_fd, IPPROTO_TCP, TCP_USER_TIMEOUT, &UserTimeoutMs, sizeof UserTimeoutMs);
}

bool NetworkStream::negotiate(int wakeFd, Clock::time_point deadline) {
    // start queues the WILL and DO offers in the decoder's output, and the first round of the loop
    // sends them.
    m_telnet.emplace(m_settings);
    m_telnet->start();
    for (;;) {
        m_raw += m_telnet->output();
        m_telnet->output().clear();
        if (!flushOutput()) {
            // On a failed send, flushOutput has already read the server's last words into the
            // early text; closedSaying turns them into InUse or Closed.
            const Problem closed = closedSaying(m_earlyText);
            fail(closed.failure, closed.detail);
            return false;
        }
        if (std::string broken = brokenBound(); !broken.empty()) {
            fail(Failure::Misbehaved, std::move(broken));
            return false;
        }
        switch (m_telnet->comPort()) {
        case Telnet::ComPort::Ready:
            return true;
        case Telnet::ComPort::Refused:
            fail(Failure::ComPortRefused);
            return false;
        case Telnet::ComPort::SettingsRefused:
            fail(Failure::SettingsRefused, m_telnet->settingsProblem());
            return false;
        case Telnet::ComPort::Asking:
        case Telnet::ComPort::Negotiating:
            break;
        }
        short revents = 0;
        // POLLOUT is asked for only while output is pending; otherwise the socket would report
        // itself writable at once and spin this loop.
        if (!await(m_fd, short(POLLIN | (m_raw.empty() ? 0 : POLLOUT)), wakeFd, deadline, &revents,
                   Failure::NoAnswer))
            return false;
        if (!(revents & (POLLIN | POLLHUP | POLLERR)))
            continue;
        char buffer[512];
        const ssize_t n = ::recv(m_fd, buffer, sizeof buffer, 0);
        if (n < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (n <= 0) {
            const Problem closed = closedSaying(m_earlyText);
            fail(closed.failure, closed.detail);
            return false;
        }
        const std::size_t before = m_inbox.size();
        // Device bytes decoded while negotiating stay in m_inbox for read(); the bound on them is
        // checked on the next round.
        m_telnet->receive(buffer, std::size_t(n), m_inbox);
        noteEarlyText(m_inbox.data() + before, m_inbox.size() - before);
    }
}

std::size_t unreadBytes(int fd) {
    int count = 0;
    if (fd < 0 || ::ioctl(fd, FIONREAD, &count) != 0 || count < 0)
        return 0;
    return std::size_t(count);
}

std::size_t NetworkStream::bytesWaiting() const {
    // Raw bytes may still hold Telnet commands, so this can exceed what read() returns.
    return m_inbox.size() + unreadBytes(m_fd);
}

ssize_t NetworkStream::read(char* buffer, std::size_t count) {
    // The socket is read only when no decoded bytes wait, so data kept from negotiation comes out
    // first and in order.
    if (m_inbox.empty()) {
        std::string raw(count, '\0');
        const ssize_t n = ::recv(m_fd, raw.data(), count, 0);
        if (n <= 0)
            return n;
        if (m_telnet) {
            m_telnet->receive(raw.data(), std::size_t(n), m_inbox);
            m_raw += m_telnet->output(); // answers to the server's negotiations
            m_telnet->output().clear();
            flushOutput(); // a broken connection shows on the next poll
            if (std::string broken = brokenBound(); !broken.empty()) {
                // The worker polls this socket: shut it down, not close it,
                // and it reports the end as for a server that closed.
                m_problem = {Failure::Misbehaved, std::move(broken)};
                // Pending output is dropped, so nothing more goes to the server.
                m_raw.clear();
                ::shutdown(m_fd, SHUT_RDWR);
            }
        } else {
            m_inbox.assign(raw.data(), std::size_t(n));
        }
        noteEarlyText(m_inbox.data(), m_inbox.size());
    }
    // Bytes beyond count stay for the next call: 300 decoded bytes with a count of 100 return 100
    // and keep 200.
    const std::size_t n = std::min(count, m_inbox.size());
    std::memcpy(buffer, m_inbox.data(), n);
    m_inbox.erase(0, n);
    return ssize_t(n);
}

ssize_t NetworkStream::write(const char* data, std::size_t count) {
    // Older bytes go out first. While any remain, the call takes nothing and reports EAGAIN, so at
    // most one chunk of data waits.
    if (!flushOutput())
        return -1;
    if (!m_raw.empty()) {
        errno = EAGAIN;
        return -1;
    }
    // With Telnet a byte can become two (IAC doubled, or CR followed by NUL), so one chunk queues
    // at most 8192 bytes.
    count = std::min(count, WriteChunk);
    if (m_telnet) {
        m_telnet->send(data, count);
        m_raw += m_telnet->output();
        m_telnet->output().clear();
    } else {
        m_raw.assign(data, count);
    }
    // The count taken is returned even when only part of it went out; the rest waits in m_raw.
    if (!flushOutput())
        return -1;
    return ssize_t(count);
}

bool NetworkStream::flushOutput() {
    while (!m_raw.empty()) {
        // MSG_NOSIGNAL makes a write to a closed peer fail with EPIPE instead of raising SIGPIPE.
        const ssize_t n = ::send(m_fd, m_raw.data(), m_raw.size(), MSG_NOSIGNAL);
        if (n > 0) {
            m_raw.erase(0, std::size_t(n));
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && errno == EAGAIN) {
            return true;
        } else {
            // A server that refuses a client says why and closes; our write
            // fails before its words were read, and they are still there.
            const int error = errno;
            m_raw.clear();
            takeLastWords();
            // errno is restored because the recv calls in takeLastWords may overwrite it, and
            // callers read it after a false.
            errno = error;
            return false;
        }
    }
    return true;
}

void NetworkStream::noteEarlyText(const char* data, std::size_t count) {
    if (Clock::now() - m_connectedAt > EarlyWindow)
        return;
    // With 150 bytes kept and 120 offered, room is 50 and 50 bytes are appended; once 200 are
    // kept, nothing more is added.
    const std::size_t room = EarlyTextLimit - std::min(EarlyTextLimit, m_earlyText.size());
    m_earlyText.append(data, std::min(room, count));
}

void NetworkStream::takeLastWords() {
    // Reads without blocking until the socket is empty or more than EarlyTextLimit bytes are
    // gathered. Telnet commands are decoded out, and noteEarlyText still applies its time window
    // and its cap.
    char buffer[512];
    std::string data;
    for (;;) {
        const ssize_t n = ::recv(m_fd, buffer, sizeof buffer, MSG_DONTWAIT);
        if (n <= 0 || data.size() > EarlyTextLimit)
            break;
        if (m_telnet)
            m_telnet->receive(buffer, std::size_t(n), data);
        else
            data.append(buffer, std::size_t(n));
    }
    noteEarlyText(data.data(), data.size());
}

Problem NetworkStream::endProblem() const {
    // Misbehaved comes first because read() shut the socket itself, which would otherwise look
    // like a close. Next comes the early text, then a socket error, and otherwise a plain close.
    if (m_problem.failure == Failure::Misbehaved)
        return m_problem;
    // What the server said before closing at once is its reason, also when a
    // write of ours failed after its close (EPIPE on the socket).
    if (!m_earlyText.empty() && Clock::now() - m_connectedAt <= EarlyWindow)
        return closedSaying(m_earlyText);
    int error = 0;
    socklen_t size = sizeof error;
    if (m_fd >= 0 && ::getsockopt(m_fd, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error != 0)
        return error == ETIMEDOUT ? Problem{Failure::StoppedAnswering, {}}
                                  : Problem{Failure::SystemError, std::strerror(error), error};
    // What the server said before closing at once is its reason.
    return {Failure::Closed, {}};
}

} // namespace net
