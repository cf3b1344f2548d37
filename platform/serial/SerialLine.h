// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "UucpLock.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <sys/types.h>
#include <termios.h>
#include <utility>

namespace serial {

// Parity and stop bits in the port component's order.
enum class Parity : std::uint8_t { None, Odd, Even, Mark, Space };
enum class StopBits : std::uint8_t { One, OneAndHalf, Two };

struct LineSettings {
    std::uint32_t baud = 9600;
    std::uint8_t dataBits = 8;
    Parity parity = Parity::None;
    StopBits stopBits = StopBits::One;
};

// Modem-line states (true = on).
struct ModemLines {
    bool cts = false;
    bool dsr = false;
    bool ring = false;
    bool carrier = false;
};

// The kernel's running counts of modem-line transitions and line errors.
struct LineCounters {
    int cts = 0, dsr = 0, ring = 0, carrier = 0;
    int frame = 0, overrun = 0, parity = 0, brk = 0, bufferOverrun = 0;

    bool errorsSince(const LineCounters& earlier) const {
        return frame != earlier.frame || overrun != earlier.overrun || parity != earlier.parity ||
               brk != earlier.brk || bufferOverrun != earlier.bufferOverrun;
    }
};

// One open serial line (a real port or a pseudo-terminal slave), owned
// exclusively: a device with another program's live UUCP lock is not opened,
// our own lock is written where the lock folder lets us, the descriptor is
// locked with flock (which also stops root and other processes) and marked
// TIOCEXCL. Move-only; closing releases all three and puts back the terminal
// settings found at the open, as serial terminals do.
class SerialLine {
public:
    SerialLine() = default;
    ~SerialLine();
    SerialLine(SerialLine&& other) noexcept;
    SerialLine& operator=(SerialLine&& other) noexcept;
    SerialLine(const SerialLine&) = delete;
    SerialLine& operator=(const SerialLine&) = delete;

    // Opens read-write, non-blocking, without becoming the controlling
    // terminal. On failure returns a closed line and sets `error` to an errno
    // value (EBUSY when someone else holds the line).
    static SerialLine openExclusive(const std::string& path, int& error,
                                    const std::string& lockFolder = UucpLock::DefaultFolder);

    bool isOpen() const { return m_fd >= 0; }
    int fd() const { return m_fd; }

    // Raw mode with the given settings, no flow control, receiver on.
    // Returns an empty text on success, else what went wrong.
    std::string configure(const LineSettings& settings) const;
    // Lowers DTR and RTS where the line has them (a pseudo-terminal has not).
    void dropDtrRts() const;
    // Discards what waits in both directions.
    void flushBoth() const;

    // Bytes waiting to be read; 0 when unknown.
    std::size_t bytesWaiting() const;
    ssize_t read(char* buffer, std::size_t count) const;
    ssize_t write(const char* data, std::size_t count) const;

    // Empty where the line cannot report them (pseudo-terminals).
    std::optional<ModemLines> modemLines() const;
    std::optional<LineCounters> counters() const;
    // Blocks until a modem line changes (0), or fails with an errno value;
    // a signal ends the wait with EINTR (see ThreadInterrupter).
    int waitModemChange() const;

private:
    SerialLine(int fd, const termios& saved, UucpLock lock)
        : m_fd(fd), m_saved(saved), m_lock(std::move(lock)) {}
    void close();

    int m_fd = -1;
    termios m_saved{}; // the settings at the open
    UucpLock m_lock;
};

// The termios speed constant for a baud rate, if the rate is one of the
// standard ones.
std::optional<unsigned> speedFor(std::uint32_t baud);

// The system's text for an errno value.
std::string errorText(int error);

} // namespace serial
