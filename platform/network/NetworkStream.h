// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "NetworkName.h"
#include "Telnet.h"

#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <sys/types.h>

namespace net {

// Why a network line could not be had or went away.
enum class Failure {
    None,
    Stopped,          // the caller asked to stop waiting
    HostNotFound,     // detail: the resolver's text
    Refused,          // nothing listens on the port
    TimedOut,         // no connection within the time limit
    SystemError,      // detail: the system's text
    NoAnswer,         // connected, but the server never answered the COM port option
    ComPortRefused,   // the server refused the COM port option
    SettingsRefused,  // detail: which setting the server answered differently
    Closed,           // the server closed the connection; detail: its text, if it sent one
    InUse,            // the server closed it saying the line is in use; detail: its text
    StoppedAnswering, // the connection timed out while open (keep-alive, unacknowledged data)
    Misbehaved,       // the server broke one of the bounds below; detail: which
};

struct Problem {
    Failure failure = Failure::None;
    std::string detail;
    int error = 0; // SystemError: the errno value
};

enum class Wait { Ready, TimedOut, Stopped };
// Waits for `events` on fd, the wake descriptor (which stays raised for the
// caller) or the deadline; `revents` gets fd's events when ready.
Wait awaitDescriptor(int fd, short events, int wakeFd,
                     std::chrono::steady_clock::time_point deadline, short* revents = nullptr);

// Bytes a socket holds that were not read yet; 0 when unknown.
std::size_t unreadBytes(int fd);

// One connection to a network line: raw TCP, or Telnet with the COM port
// option. establish() resolves, connects and (for Telnet) negotiates, blocking
// the calling worker thread but never longer than its time limit and never
// after the wake descriptor turned readable; the name look-up runs on a
// thread of its own that is left behind when the wait ends early. Afterwards
// the stream is a non-blocking descriptor that the worker polls (fd()), read
// and written as a byte stream: Telnet commands are answered and taken out,
// IAC doubled on the way out.
class NetworkStream {
public:
    // Bounds against a server that misbehaves; passing one ends the connection.
    // Data bytes kept while the COM port option is negotiated.
    static constexpr std::size_t NegotiationDataLimit = 64 * 1024;
    // Bytes waiting to go to a server that reads nothing (Telnet answers).
    static constexpr std::size_t OutputLimit = 64 * 1024;
    // Data bytes write() takes at a time, so that data alone stays far below OutputLimit.
    static constexpr std::size_t WriteChunk = 4096;

    explicit NetworkStream(Endpoint endpoint);
    ~NetworkStream();
    NetworkStream(const NetworkStream&) = delete;
    NetworkStream& operator=(const NetworkStream&) = delete;

    const Endpoint& endpoint() const { return m_endpoint; }
    // The settings asked of an RFC 2217 server; set before establish().
    void setSettings(const ComPortSettings& settings) { m_settings = settings; }

    bool establish(int wakeFd, std::chrono::milliseconds limit);
    const Problem& problem() const { return m_problem; }

    int fd() const { return m_fd; }
    // Data bytes taken in while negotiating, or decoded ahead, that wait to be read.
    bool hasInput() const { return !m_inbox.empty(); }
    std::size_t bytesWaiting() const;
    // As read(2); 0 at the end of the stream. May give fewer bytes than the
    // socket held: Telnet commands are taken out.
    ssize_t read(char* buffer, std::size_t count);
    // Takes up to WriteChunk bytes, or none (-1, EAGAIN) while older ones still wait to go out.
    ssize_t write(const char* data, std::size_t count);
    bool outputPending() const { return !m_raw.empty(); }
    // Writes what waits; false (errno set) when the connection is broken.
    bool flushOutput();

    // Why the open connection ended, after the worker saw it end.
    Problem endProblem() const;

private:
    // Starts the name look-up on a thread of its own; throws std::system_error.
    void startLookup();
    bool resolve(int wakeFd, std::chrono::steady_clock::time_point deadline);
    bool connectAny(int wakeFd, std::chrono::steady_clock::time_point deadline);
    bool negotiate(int wakeFd, std::chrono::steady_clock::time_point deadline);
    // Waits for `events` on fd; on a time-out or a stop fails with the reason.
    bool await(int fd, short events, int wakeFd, std::chrono::steady_clock::time_point deadline,
               short* revents, Failure onTimeout);
    void tune() const;
    void fail(Failure failure, std::string detail = {});
    void failWithError(int error);
    // Which bound the server passed, checked after its bytes were taken in; empty when none.
    std::string brokenBound() const;
    // The first bytes the server sent, kept as its message should it close at once.
    void noteEarlyText(const char* data, std::size_t count);
    // Reads what is left in the socket of a broken connection into the early text.
    void takeLastWords();

    struct Lookup;

    Endpoint m_endpoint;
    ComPortSettings m_settings;
    std::shared_ptr<Lookup> m_lookup;
    int m_fd = -1;
    std::optional<Telnet> m_telnet;
    std::string m_inbox; // decoded data not yet read
    std::string m_raw;   // bytes for the socket not yet written
    std::string m_earlyText;
    std::chrono::steady_clock::time_point m_connectedAt;
    Problem m_problem;
};

} // namespace net
