// SPDX-License-Identifier: GPL-3.0-or-later
#include "NetworkDeviceLine.h"

#include <poll.h>

// A connect cut short by the wake descriptor reports Stopped rather than Failed, so the worker can
// tell a stop from an error.
DeviceLine::Start NetworkDeviceLine::start(int wakeFd, std::chrono::milliseconds limit) {
    if (m_stream.establish(wakeFd, limit)) {
        // From here on problem() reports how the established connection ended rather than why
        // connecting failed.
        m_established = true;
        return Start::Connected;
    }
    return m_stream.problem().failure == net::Failure::Stopped ? Start::Stopped : Start::Failed;
}

short NetworkDeviceLine::hangUpEvents() const {
    return POLLRDHUP; // a peer's close on a socket
}

// Always returns an empty text: the settings are handed to the stream, and no failure is reported
// here.
std::string NetworkDeviceLine::configure(const serial::LineSettings& settings) {
    m_stream.setSettings(net::ComPortSettings::fromOrdinals(settings.baud, settings.dataBits,
                                                            std::uint8_t(settings.parity),
                                                            std::uint8_t(settings.stopBits)));
    return {};
}

net::Problem NetworkDeviceLine::problem() const {
    return m_established ? m_stream.endProblem() : m_stream.problem();
}
