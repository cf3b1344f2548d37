// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

namespace serial {

// The UUCP lock of a serial device, as serial programs (ser2net, terminal
// programs, dial-up daemons) take it: a file LCK..NAME in the lock folder
// that holds the owner's PID as ten characters and a newline (or, from old
// programs, as a binary int). NAME is the device's path without "/dev/",
// "/" turned into "_" (/dev/pts/3 gives LCK..pts_3). A lock naming a live
// process holds the device; one naming a dead process, or garbage, is stale.
// Move-only; destroying it releases a lock it took.
class UucpLock {
public:
    static constexpr const char* DefaultFolder = "/var/lock";

    UucpLock() = default;
    ~UucpLock();
    UucpLock(UucpLock&& other) noexcept;
    UucpLock& operator=(UucpLock&& other) noexcept;
    UucpLock(const UucpLock&) = delete;
    UucpLock& operator=(const UucpLock&) = delete;

    // Takes the lock of `devicePath`, replacing a stale one. Returns 0 when
    // the device is free, also when the folder does not let us write (then
    // no lock is held), or EBUSY when a live process holds it.
    int acquire(const std::string& devicePath, const std::string& folder = DefaultFolder);
    // Removes the file if it still names this process.
    void release();
    bool held() const { return !m_file.empty(); }
    const std::string& file() const { return m_file; }

    // The live process whose lock holds the device, or 0: the lock under the
    // name given and under the device's real name (a link such as
    // /dev/serial/by-id/... names the same device).
    static pid_t holder(const std::string& devicePath, const std::string& folder = DefaultFolder);

    // The lock files that stand for the device: its real name's first.
    static std::vector<std::string> files(const std::string& devicePath, const std::string& folder);

private:
    std::string m_file; // the lock we wrote; empty when none
};

} // namespace serial
