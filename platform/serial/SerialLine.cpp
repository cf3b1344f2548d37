// SPDX-License-Identifier: GPL-3.0-or-later
#include "SerialLine.h"

#include <array>
#include <cerrno>
#include <fcntl.h>
#include <linux/serial.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <system_error>
#include <termios.h>
#include <unistd.h>
#include <utility>

namespace serial {

namespace {

struct SpeedEntry {
    std::uint32_t baud;
    speed_t speed;
};

constexpr std::array<SpeedEntry, 30> Speeds{{
    {50, B50},           {75, B75},           {110, B110},         {134, B134},
    {150, B150},         {200, B200},         {300, B300},         {600, B600},
    {1200, B1200},       {1800, B1800},       {2400, B2400},       {4800, B4800},
    {9600, B9600},       {19200, B19200},     {38400, B38400},     {57600, B57600},
    {115200, B115200},   {230400, B230400},   {460800, B460800},   {500000, B500000},
    {576000, B576000},   {921600, B921600},   {1000000, B1000000}, {1152000, B1152000},
    {1500000, B1500000}, {2000000, B2000000}, {2500000, B2500000}, {3000000, B3000000},
    {3500000, B3500000}, {4000000, B4000000},
}};

std::optional<tcflag_t> sizeFlag(std::uint8_t dataBits) {
    switch (dataBits) {
    case 5:
        return CS5;
    case 6:
        return CS6;
    case 7:
        return CS7;
    case 8:
        return CS8;
    default:
        return std::nullopt;
    }
}

// A value cast from outside the enumeration gives none.
std::optional<tcflag_t> parityFlags(Parity parity) {
    switch (parity) {
    case Parity::None:
        return 0;
    case Parity::Odd:
        return PARENB | PARODD;
    case Parity::Even:
        return PARENB;
    case Parity::Mark:
        return PARENB | CMSPAR | PARODD;
    case Parity::Space:
        return PARENB | CMSPAR;
    }
    return std::nullopt;
}

// The UART sends one and a half stop bits for CSTOPB with 5 data bits, and
// two otherwise.
std::optional<tcflag_t> stopFlags(StopBits stopBits) {
    switch (stopBits) {
    case StopBits::One:
        return 0;
    case StopBits::OneAndHalf:
    case StopBits::Two:
        return CSTOPB;
    }
    return std::nullopt;
}

bool notSupported(int error) {
    return error == ENOTTY || error == EINVAL;
}

} // namespace

SerialLine::~SerialLine() {
    close();
}

SerialLine::SerialLine(SerialLine&& other) noexcept
    : m_fd(std::exchange(other.m_fd, -1)), m_saved(other.m_saved), m_lock(std::move(other.m_lock)) {
}

SerialLine& SerialLine::operator=(SerialLine&& other) noexcept {
    if (this != &other) {
        close();
        m_fd = std::exchange(other.m_fd, -1);
        m_saved = other.m_saved;
        m_lock = std::move(other.m_lock);
    }
    return *this;
}

void SerialLine::close() {
    if (m_fd < 0)
        return;
    // Another program (or the kernel console) finds the line as it was; a
    // line that went away takes nothing.
    ::tcsetattr(m_fd, TCSANOW, &m_saved);
    // The exclusive mark belongs to the terminal, not to this descriptor:
    // clear it, or the next open fails while anyone else keeps the line open.
    ::ioctl(m_fd, TIOCNXCL);
    // The lock goes first: once the descriptor is closed, a pseudo-terminal's
    // number may be given to another line at once.
    m_lock.release();
    ::close(m_fd);
    m_fd = -1;
}

SerialLine SerialLine::openExclusive(const std::string& path, int& error,
                                     const std::string& lockFolder) {
    error = 0;
    // A missing device takes no lock; one locked by another program is not
    // opened at all (opening a tty raises DTR).
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        error = errno;
        return {};
    }
    UucpLock lock;
    if ((error = lock.acquire(path, lockFolder)) != 0)
        return {};
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        error = errno;
        return {};
    }
    // flock first: TIOCEXCL does not stop root.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        error = errno == EWOULDBLOCK ? EBUSY : errno;
        ::close(fd);
        return {};
    }
    termios tio{};
    if (::tcgetattr(fd, &tio) != 0 || ::ioctl(fd, TIOCEXCL) != 0) {
        error = errno;
        ::close(fd);
        return {};
    }
    return SerialLine(fd, tio, std::move(lock));
}

std::string SerialLine::configure(const LineSettings& settings) const {
    const auto speed = speedFor(settings.baud);
    if (!speed)
        return "unsupported baud rate " + std::to_string(settings.baud);
    const auto size = sizeFlag(settings.dataBits);
    if (!size)
        return "unsupported number of data bits " + std::to_string(settings.dataBits);
    const auto parity = parityFlags(settings.parity);
    const auto stop = stopFlags(settings.stopBits);
    if (!parity || !stop)
        return errorText(EINVAL);

    termios tio{};
    if (::tcgetattr(m_fd, &tio) != 0)
        return errorText(errno);
    ::cfmakeraw(&tio);
    tio.c_iflag &= ~tcflag_t(IXON | IXOFF | IXANY | INPCK | PARMRK | IGNPAR);
    tio.c_cflag &= ~tcflag_t(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS | HUPCL);
    tio.c_cflag |= *size | *parity | *stop | CREAD | CLOCAL;
    tio.c_cc[VMIN] = 1;
    tio.c_cc[VTIME] = 0;
    if (::cfsetispeed(&tio, *speed) != 0 || ::cfsetospeed(&tio, *speed) != 0)
        return errorText(errno);
    if (::tcsetattr(m_fd, TCSANOW, &tio) != 0)
        return errorText(errno);
    return {};
}

void SerialLine::dropDtrRts() const {
    int lines = TIOCM_DTR | TIOCM_RTS;
    ::ioctl(m_fd, TIOCMBIC, &lines); // fails with ENOTTY where there are no modem lines
}

void SerialLine::flushBoth() const {
    ::tcflush(m_fd, TCIOFLUSH);
}

std::size_t SerialLine::bytesWaiting() const {
    int count = 0;
    if (::ioctl(m_fd, FIONREAD, &count) != 0 || count < 0)
        return 0;
    return std::size_t(count);
}

ssize_t SerialLine::read(char* buffer, std::size_t count) const {
    return ::read(m_fd, buffer, count);
}

ssize_t SerialLine::write(const char* data, std::size_t count) const {
    return ::write(m_fd, data, count);
}

std::optional<ModemLines> SerialLine::modemLines() const {
    int bits = 0;
    if (::ioctl(m_fd, TIOCMGET, &bits) != 0)
        return std::nullopt;
    return ModemLines{(bits & TIOCM_CTS) != 0, (bits & TIOCM_DSR) != 0, (bits & TIOCM_RNG) != 0,
                      (bits & TIOCM_CAR) != 0};
}

std::optional<LineCounters> SerialLine::counters() const {
    serial_icounter_struct c{};
    if (::ioctl(m_fd, TIOCGICOUNT, &c) != 0)
        return std::nullopt;
    return LineCounters{c.cts,     c.dsr,    c.rng, c.dcd,        c.frame,
                        c.overrun, c.parity, c.brk, c.buf_overrun};
}

int SerialLine::waitModemChange() const {
    if (::ioctl(m_fd, TIOCMIWAIT, TIOCM_CTS | TIOCM_DSR | TIOCM_RNG | TIOCM_CAR) != 0)
        return notSupported(errno) ? ENOTTY : errno;
    return 0;
}

std::optional<unsigned> speedFor(std::uint32_t baud) {
    for (const auto& entry : Speeds)
        if (entry.baud == baud)
            return entry.speed;
    return std::nullopt;
}

std::string errorText(int error) {
    return std::generic_category().message(error);
}

} // namespace serial
