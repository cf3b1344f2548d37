// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "DeviceLine.h"
#include "ServiceName.h"
#include "ServiceReader.h"

#include <atomic>
#include <memory>
#include <vector>

// A unit shared by the orbexd service (orbexd:UNIT): start() connects to the
// service's Unix socket or its loopback TCP face, says hello and waits for
// its "OK" or "!ERR reason". Afterwards the device's bytes pass both ways;
// the service's own lines are taken out of what the driver reads and kept
// as words for the port. The service owns the unit's line settings: there
// are none to apply here, and no modem lines.
class ServiceDeviceLine : public DeviceLine {
public:
    // Longest answer to the hello that is waited for.
    static constexpr std::size_t AnswerLimit = 512;

    ServiceDeviceLine(net::ServiceAddress address, std::string socketPath);
    ~ServiceDeviceLine() override;

    bool readyAtOpen() const override { return false; }
    Start start(int wakeFd, std::chrono::milliseconds limit) override;
    int fd() const override;
    short hangUpEvents() const override;
    std::size_t bytesWaiting() const override;
    bool hasInput() const override { return !m_inbox.empty() || !m_words.empty(); }
    ssize_t read(char* buffer, std::size_t count) override;
    ssize_t write(const char* data, std::size_t count) override;
    std::string configure(const serial::LineSettings& /*settings*/) override { return {}; }
    net::Problem problem() const override;
    std::vector<std::string> takeWords() override;

private:
    bool connectSocket(int wakeFd, std::chrono::steady_clock::time_point deadline);
    bool hello(int wakeFd, std::chrono::steady_clock::time_point deadline);
    // Takes the service's bytes in: the device's to the inbox, its lines to the words.
    void takeIn(const char* data, std::size_t count);
    ssize_t receive(char* buffer, std::size_t count);
    void fail(net::Failure failure, std::string detail = {}, int error = 0);

    net::ServiceAddress m_address;
    std::string m_socketPath;
    std::unique_ptr<net::NetworkStream> m_tcp; // the TCP face; else m_fd is the Unix socket
    int m_fd = -1;
    net::ServiceReader m_reader;
    std::string m_inbox;
    std::vector<std::string> m_words;
    net::Problem m_problem;
    std::atomic<bool> m_established{false};
};
