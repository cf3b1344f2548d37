// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "DeviceLine.h"

#include <atomic>

// A tcp:// or rfc2217:// line: connected (and negotiated) by start() on the
// port's thread; until then nothing may be written. The settings go to an
// RFC 2217 server while connecting; a raw TCP server keeps its own.
class NetworkDeviceLine : public DeviceLine {
public:
    // `earlyWindow`: see net::NetworkStream::setEarlyWindow.
    NetworkDeviceLine(net::Endpoint endpoint, std::chrono::milliseconds earlyWindow)
        : m_stream(std::move(endpoint)) {
        m_stream.setEarlyWindow(earlyWindow);
    }

    bool readyAtOpen() const override { return false; }
    Start start(int wakeFd, std::chrono::milliseconds limit) override;
    int fd() const override { return m_stream.fd(); }
    short hangUpEvents() const override;
    std::size_t bytesWaiting() const override { return m_stream.bytesWaiting(); }
    bool hasInput() const override { return m_stream.hasInput(); }
    ssize_t read(char* buffer, std::size_t count) override { return m_stream.read(buffer, count); }
    ssize_t write(const char* data, std::size_t count) override {
        return m_stream.write(data, count);
    }
    bool outputPending() const override { return m_stream.outputPending(); }
    bool flushOutput() override { return m_stream.flushOutput(); }
    std::string configure(const serial::LineSettings& settings) override;
    net::Problem problem() const override;

private:
    net::NetworkStream m_stream;
    std::atomic<bool> m_established{false};
};
