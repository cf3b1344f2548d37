// SPDX-License-Identifier: GPL-3.0-or-later
#include "UucpLock.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <fstream>
#include <signal.h>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace serial {

namespace {

enum class State { None, Held, Stale };

// A file just made by a program that writes its lock in place (open, then
// write) is empty for a moment: younger than this it counts as held.
constexpr time_t EmptyGraceSeconds = 2;

std::string lockName(std::string path) {
    constexpr std::string_view Dev = "/dev/";
    if (path.starts_with(Dev))
        path.erase(0, Dev.size());
    std::replace(path.begin(), path.end(), '/', '_');
    return "LCK.." + path;
}

// A process that ended but was not yet reaped (a zombie) holds nothing.
bool alive(pid_t pid) {
    if (::kill(pid, 0) != 0 && errno != EPERM)
        return false;
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line))
        return true;
    const auto name = line.rfind(')'); // the state follows the name in parentheses
    return name == std::string::npos || name + 2 >= line.size() || line[name + 2] != 'Z';
}

// The PID in a lock's bytes, 0 for garbage: ten characters and a newline (any
// width and blanks are taken), or a binary int from old programs.
pid_t ownerIn(const char* bytes, std::size_t size) {
    const bool text = std::all_of(bytes, bytes + size, [](char c) {
        return std::isdigit(static_cast<unsigned char>(c)) ||
               std::isspace(static_cast<unsigned char>(c));
    });
    if (!text) {
        int binary = 0;
        if (size != sizeof binary)
            return 0;
        std::copy(bytes, bytes + size, reinterpret_cast<char*>(&binary));
        return binary > 0 ? pid_t(binary) : 0;
    }
    const std::string digits(bytes, size);
    const std::size_t first = digits.find_first_not_of(" \t");
    const std::size_t end = digits.find_first_not_of("0123456789", first);
    if (first == std::string::npos || end == first ||
        digits.find_first_not_of(" \t\r\n", end) != std::string::npos)
        return 0;
    const long pid = std::strtol(digits.c_str() + first, nullptr, 10);
    return pid > 0 && pid <= INT_MAX ? pid_t(pid) : 0;
}

// What the lock file says; `owner` is its live owner when held (0 when
// unknown).
State examine(const std::string& file, pid_t& owner) {
    owner = 0;
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        // One we may not read is someone's; we cannot tell it is stale.
        return errno == ENOENT ? State::None : State::Held;
    std::array<char, 64> bytes{};
    const ssize_t size = ::read(fd, bytes.data(), bytes.size());
    struct stat st {};
    const bool statted = ::fstat(fd, &st) == 0;
    ::close(fd);
    if (size < 0)
        return State::Held;
    if (size == 0)
        return statted && std::time(nullptr) - st.st_mtime < EmptyGraceSeconds ? State::Held
                                                                               : State::Stale;
    const pid_t pid = ownerIn(bytes.data(), std::size_t(size));
    if (pid == 0 || !alive(pid))
        return State::Stale;
    owner = pid;
    return State::Held;
}

} // namespace

UucpLock::~UucpLock() {
    release();
}

UucpLock::UucpLock(UucpLock&& other) noexcept : m_file(std::exchange(other.m_file, {})) {}

UucpLock& UucpLock::operator=(UucpLock&& other) noexcept {
    if (this != &other) {
        release();
        m_file = std::exchange(other.m_file, {});
    }
    return *this;
}

std::vector<std::string> UucpLock::files(const std::string& devicePath, const std::string& folder) {
    std::vector<std::string> names;
    if (char* real = ::realpath(devicePath.c_str(), nullptr)) {
        names.push_back(folder + '/' + lockName(real));
        std::free(real);
    }
    const std::string given = folder + '/' + lockName(devicePath);
    if (std::find(names.begin(), names.end(), given) == names.end())
        names.push_back(given);
    return names;
}

pid_t UucpLock::holder(const std::string& devicePath, const std::string& folder) {
    for (const std::string& file : files(devicePath, folder)) {
        pid_t owner = 0;
        if (examine(file, owner) == State::Held && owner != 0)
            return owner;
    }
    return 0;
}

int UucpLock::acquire(const std::string& devicePath, const std::string& folder) {
    release();
    const std::vector<std::string> names = files(devicePath, folder);
    for (const std::string& file : names) {
        pid_t owner = 0;
        if (examine(file, owner) == State::Held)
            return EBUSY;
    }
    // Written whole beside the lock, then linked to its name: nobody ever
    // reads a half-written lock, and of two takers only one link succeeds.
    std::string temporary = folder + "/LTMP.XXXXXX";
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0)
        return 0; // a folder we may not write: go on without a lock
    std::array<char, 16> text{};
    const int length = std::snprintf(text.data(), text.size(), "%10d\n", int(::getpid()));
    const bool written =
        ::fchmod(fd, 0644) == 0 && ::write(fd, text.data(), std::size_t(length)) == length;
    ::close(fd);
    int result = 0;
    // A few rounds: a stale lock removed may be taken by another in between.
    for (int round = 0; written && round < 3; ++round) {
        if (::link(temporary.c_str(), names.front().c_str()) == 0) {
            m_file = names.front();
            break;
        }
        pid_t owner = 0;
        if (errno != EEXIST)
            break;
        if (examine(names.front(), owner) == State::Held) {
            result = EBUSY;
            break;
        }
        // A stale lock we may not remove (another user's, in a sticky
        // folder) is ignored.
        if (::unlink(names.front().c_str()) != 0 && errno != ENOENT)
            break;
    }
    ::unlink(temporary.c_str());
    return result;
}

void UucpLock::release() {
    if (m_file.empty())
        return;
    pid_t owner = 0;
    // Someone who took it for stale may have replaced it: leave theirs.
    if (examine(m_file, owner) == State::Held && owner == ::getpid())
        ::unlink(m_file.c_str());
    m_file.clear();
}

} // namespace serial
