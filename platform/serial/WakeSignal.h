// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace serial {

// An eventfd that wakes a thread sleeping in poll: raise() from any thread,
// the sleeper polls fd() for POLLIN and calls clear().
class WakeSignal {
public:
    WakeSignal();
    ~WakeSignal();
    WakeSignal(const WakeSignal&) = delete;
    WakeSignal& operator=(const WakeSignal&) = delete;

    bool isValid() const { return m_fd >= 0; }
    int fd() const { return m_fd; }
    void raise() const;
    void clear() const;

private:
    int m_fd;
};

} // namespace serial
