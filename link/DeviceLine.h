// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "NetworkStream.h"
#include "SerialLine.h"

#include <cerrno>
#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

// The line under an open port as its worker sees it: a descriptor to wait on,
// bytes in and out, the line settings and what went wrong. The port chooses
// the kind once when it opens (SerialDeviceLine, NetworkDeviceLine,
// ServiceDeviceLine); the
// worker never asks which. Destroying the line closes it. What only some
// lines have (a connect, modem lines, bytes of their own to send) has a
// default for the lines without it.
class DeviceLine {
public:
    enum class Start {
        Open,      // up since the open
        Connected, // brought up just now
        Failed,    // problem() tells why
        Stopped,   // the wake descriptor turned readable first
    };

    DeviceLine() = default;
    virtual ~DeviceLine() = default;
    DeviceLine(const DeviceLine&) = delete;
    DeviceLine& operator=(const DeviceLine&) = delete;

    // An errno value when the line could not be opened, else 0.
    virtual int openError() const { return 0; }
    // Whether bytes may be written before start().
    virtual bool readyAtOpen() const { return true; }
    // Brings the line up on the port's thread, never longer than `limit` and
    // never after `wakeFd` turned readable.
    virtual Start start(int /*wakeFd*/, std::chrono::milliseconds /*limit*/) { return Start::Open; }

    virtual int fd() const = 0;
    // Poll events that tell the peer is gone, besides POLLHUP and POLLERR.
    virtual short hangUpEvents() const { return 0; }
    // Bytes waiting to be read; 0 when unknown.
    virtual std::size_t bytesWaiting() const = 0;
    // Bytes taken in by start() that wait to be read without a poll.
    virtual bool hasInput() const { return false; }
    // As read(2).
    virtual ssize_t read(char* buffer, std::size_t count) = 0;
    // As write(2): writes what the line takes now.
    virtual ssize_t write(const char* data, std::size_t count) = 0;
    // Bytes of the line's own (protocol answers) that still wait to go out.
    virtual bool outputPending() const { return false; }
    // Sends those; false (errno set) when the line is broken.
    virtual bool flushOutput() { return true; }

    // Applies the line settings; an empty text or what went wrong.
    virtual std::string configure(const serial::LineSettings& settings) = 0;
    // Why the line could not be brought up or went away; read after a hang-up.
    virtual net::Problem problem() const { return {}; }
    // Lines of the line's own for the user, taken out of what read() gives
    // (a service's "!RO", "!STATE lost"), without the "!" and the line end;
    // each is given once.
    virtual std::vector<std::string> takeWords() { return {}; }

    // Empty where the line has no modem lines.
    virtual std::optional<serial::ModemLines> modemLines() const { return std::nullopt; }
    virtual std::optional<serial::LineCounters> counters() const { return std::nullopt; }
    // Blocks until a modem line changes (0), or fails with an errno value.
    virtual int waitModemChange() const { return ENOTTY; }
};
