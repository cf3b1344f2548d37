// SPDX-License-Identifier: GPL-3.0-or-later
#include "ServiceDeviceLine.h"

#include <algorithm>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <utility>

namespace {

using Clock = std::chrono::steady_clock;

// The service's refusal of the hello: a full unit is in use, as a busy port.
net::Problem refusal(const std::string& reason) {
    // The reason stays as the problem's detail; ServiceLine::failureText turns a non-empty detail
    // on Closed or InUse into the refusal text.
    return {reason == "too many clients" ? net::Failure::InUse : net::Failure::Closed, reason};
}

} // namespace

ServiceDeviceLine::ServiceDeviceLine(net::ServiceAddress address, std::string socketPath)
    : m_address(std::move(address)), m_socketPath(std::move(socketPath)) {}

// On the TCP face the descriptor belongs to m_tcp, so only a Unix socket is closed here. A socket
// whose connect failed is closed here too.
ServiceDeviceLine::~ServiceDeviceLine() {
    if (!m_tcp && m_fd >= 0)
        ::close(m_fd);
}

int ServiceDeviceLine::fd() const {
    return m_fd;
}

short ServiceDeviceLine::hangUpEvents() const {
    return POLLRDHUP; // the service closed its end
}

void ServiceDeviceLine::fail(net::Failure failure, std::string detail, int error) {
    m_problem = {failure, std::move(detail), error};
}

// One deadline spans both the connect and the hello, so `limit` bounds the whole start. A wake
// through wakeFd surfaces as Stopped rather than Failed.
DeviceLine::Start ServiceDeviceLine::start(int wakeFd, std::chrono::milliseconds limit) {
    const auto deadline = Clock::now() + limit;
    if (connectSocket(wakeFd, deadline) && hello(wakeFd, deadline)) {
        m_established = true;
        return Start::Connected;
    }
    return m_problem.failure == net::Failure::Stopped ? Start::Stopped : Start::Failed;
}

bool ServiceDeviceLine::connectSocket(int wakeFd, Clock::time_point deadline) {
    if (m_address.tcp) {
        m_tcp = std::make_unique<net::NetworkStream>(*m_address.tcp);
        // The TCP face gets only the time still left before the shared deadline.
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (!m_tcp->establish(wakeFd, left)) {
            m_problem = m_tcp->problem();
            return false;
        }
        m_fd = m_tcp->fd(); // a raw stream: read and written here
        return true;
    }
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // sun_path must also hold the terminating NUL, so a path exactly as long as sun_path is
    // refused as well.
    if (m_socketPath.size() >= sizeof address.sun_path) {
        fail(net::Failure::SystemError, m_socketPath, ENAMETOOLONG);
        return false;
    }
    std::memcpy(address.sun_path, m_socketPath.c_str(), m_socketPath.size() + 1);
    m_fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    // Any non-zero return from connect counts as failure, with errno as the reason.
    if (m_fd < 0 ||
        ::connect(m_fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        fail(net::Failure::SystemError, m_socketPath, errno);
        return false;
    }
    return true;
}

bool ServiceDeviceLine::hello(int wakeFd, Clock::time_point deadline) {
    const std::string line = net::helloLine(m_address);
    // The hello must go out in one send; a short send fails too. MSG_NOSIGNAL turns a closed peer
    // into an error return instead of a signal.
    if (::send(m_fd, line.data(), line.size(), MSG_NOSIGNAL) != ssize_t(line.size())) {
        fail(net::Failure::SystemError, m_socketPath, errno);
        return false;
    }
    std::string answer;
    for (;;) {
        switch (net::awaitDescriptor(m_fd, POLLIN, wakeFd, deadline)) {
        case net::Wait::Ready:
            break;
        case net::Wait::TimedOut:
            fail(net::Failure::TimedOut);
            return false;
        case net::Wait::Stopped:
            fail(net::Failure::Stopped);
            return false;
        }
        char buffer[256];
        const ssize_t n = ::recv(m_fd, buffer, sizeof buffer, 0);
        // An interrupted or empty read goes back to waiting under the same deadline.
        if (n < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (n < 0) {
            fail(net::Failure::SystemError, m_socketPath, errno);
            return false;
        }
        if (n == 0) {
            fail(net::Failure::Closed);
            return false;
        }
        answer.append(buffer, std::size_t(n));
        const std::size_t end = answer.find('\n');
        if (end == std::string::npos) {
            // Up to AnswerLimit bytes without a line end keep the wait going; one byte more fails.
            if (answer.size() <= AnswerLimit)
                continue;
            fail(net::Failure::Misbehaved, "an answer to the hello without a line end");
            return false;
        }
        std::string first = answer.substr(0, end);
        // A CR before the LF is dropped, so "OK\r\n" is accepted as "OK".
        if (!first.empty() && first.back() == '\r')
            first.pop_back();
        if (first == "OK") {
            // Bytes after the OK line may already be device data or service lines; passing them
            // through takeIn keeps them from being lost.
            takeIn(answer.data() + end + 1, answer.size() - end - 1);
            return true;
        }
        constexpr std::string_view Err = "!ERR ";
        // "!ERR too many clients" becomes InUse; any other reason becomes Closed.
        if (first.compare(0, Err.size(), Err) == 0)
            m_problem = refusal(first.substr(Err.size()));
        else
            fail(net::Failure::Misbehaved, "an answer to the hello other than OK or !ERR");
        return false;
    }
}

void ServiceDeviceLine::takeIn(const char* data, std::size_t count) {
    m_reader.take(data, count, m_inbox, m_words);
}

std::size_t ServiceDeviceLine::bytesWaiting() const {
    // The socket's unread bytes may still hold service lines, so this can count more than read
    // will hand out.
    return m_inbox.size() + net::unreadBytes(m_fd);
}

ssize_t ServiceDeviceLine::read(char* buffer, std::size_t count) {
    if (m_inbox.empty()) {
        // At least one byte is read, so a call with count 0 still drains the socket.
        std::string raw(std::max<std::size_t>(count, 1), '\0');
        const ssize_t n = ::recv(m_fd, raw.data(), raw.size(), 0);
        // 0 means the service closed; a negative return passes errno through unchanged.
        if (n <= 0)
            return n;
        takeIn(raw.data(), std::size_t(n));
        if (m_inbox.empty()) {
            // With only service lines taken in, the caller sees "nothing yet"; those lines wait in
            // m_words for takeWords.
            errno = EAGAIN; // only the service's own lines came
            return -1;
        }
    }
    const std::size_t n = std::min(count, m_inbox.size());
    std::memcpy(buffer, m_inbox.data(), n);
    m_inbox.erase(0, n);
    return ssize_t(n);
}

ssize_t ServiceDeviceLine::write(const char* data, std::size_t count) {
    return ::send(m_fd, data, count, MSG_NOSIGNAL);
}

// Before the hello succeeds, the stored problem holds; afterwards it comes from the socket's
// pending error.
net::Problem ServiceDeviceLine::problem() const {
    if (!m_established)
        return m_problem;
    int error = 0;
    socklen_t size = sizeof error;
    if (::getsockopt(m_fd, SOL_SOCKET, SO_ERROR, &error, &size) != 0)
        error = 0;
    switch (error) {
    case 0:
    case ECONNRESET: // the service ended with our bytes unread
    case EPIPE:
        return {net::Failure::Closed, {}, 0};
    case ETIMEDOUT:
        return {net::Failure::StoppedAnswering, {}, 0};
    default:
        return {net::Failure::SystemError, m_socketPath, error};
    }
}

std::vector<std::string> ServiceDeviceLine::takeWords() {
    // The list is left empty, so each word is handed out once.
    return std::exchange(m_words, {});
}
