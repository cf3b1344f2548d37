// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "EmulatedDevice.h"
#include "Options.h"

#include <QByteArray>
#include <chrono>
#include <optional>
#include <random>

class DeviceLine;

// The emulator's main loop: reads the host's bytes from the line,
// lets the device answer, and sends the answer (paced, with noise, or not at
// all while silent). Runs until SIGINT, SIGTERM or SIGHUP; SIGUSR1 toggles
// silence, SIGUSR2 unplugs the line and plugs it back after --unplugged-for,
// SIGRTMIN plays the front-panel steps again.
class Session {
public:
    Session(const Options& options, DeviceLine& line);
    // Returns the exit status.
    int run();

private:
    using Clock = std::chrono::steady_clock;

    bool openSignals();
    bool handleSignal(); // false when the emulator is to end
    void readFromHost(Clock::time_point now);
    void queue(const QByteArray& replies, Clock::time_point now);
    void flushOutput(Clock::time_point now);
    void followSchedule(Clock::time_point now);
    void playFrontPanel(Clock::time_point now);
    void setSilent(bool silent);
    void unplug(Clock::time_point now);
    void forgetHost(); // what was sent and heard goes; the device's settings stay
    bool plugIn();     // false when no new line could be made
    std::optional<Clock::time_point> nextDeadline() const;

    const Options m_options;
    DeviceLine& m_line;
    EmulatedDevice m_device;
    int m_signals = -1;
    std::mt19937 m_random;

    bool m_silent = false;
    std::optional<Clock::time_point> m_silenceStart;
    std::optional<Clock::time_point> m_silenceEnd;

    // The front panel: the step due next, and when.
    std::size_t m_frontPanelStep = 0;
    std::optional<Clock::time_point> m_frontPanelAt;

    QByteArray m_out;
    bool m_outBlocked = false; // the line's buffer is full
    // Pacing: characters go out one per byte time from the origin; zero: not paced.
    std::chrono::nanoseconds m_byteTime{0};
    Clock::time_point m_paceOrigin;
    qint64 m_pacedSent = 0;
    // Unplugging: when it is due, and when the line comes back.
    std::optional<Clock::time_point> m_unplugAt;
    std::optional<Clock::time_point> m_plugInAt;
    // After a hang-up or read error, the line is left alone for a moment.
    std::optional<Clock::time_point> m_readPauseUntil;
};
