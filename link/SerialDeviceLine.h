// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "DeviceLine.h"

// A serial port or pseudo-terminal, held exclusively from the open; DTR and
// RTS lowered and both queues emptied, so nothing stale reaches the device.
class SerialDeviceLine : public DeviceLine {
public:
    explicit SerialDeviceLine(const std::string& path);

    int openError() const override { return m_openError; }
    int fd() const override { return m_line.fd(); }
    std::size_t bytesWaiting() const override { return m_line.bytesWaiting(); }
    ssize_t read(char* buffer, std::size_t count) override { return m_line.read(buffer, count); }
    ssize_t write(const char* data, std::size_t count) override {
        return m_line.write(data, count);
    }
    std::string configure(const serial::LineSettings& settings) override {
        return m_line.configure(settings);
    }
    std::optional<serial::ModemLines> modemLines() const override { return m_line.modemLines(); }
    std::optional<serial::LineCounters> counters() const override { return m_line.counters(); }
    int waitModemChange() const override { return m_line.waitModemChange(); }

private:
    int m_openError = 0; // before m_line: the open sets it
    serial::SerialLine m_line;
};
