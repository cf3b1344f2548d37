// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace net {

// Splits what an orbexd service sends into the device's bytes and the
// service's own lines: each line that starts with "!" ("!RO", "!STATE lost")
// is taken out whole, however the bytes were cut into reads. The device's
// replies never start with "!".
class ServiceReader {
public:
    // A longer line of the service's is cut here; the rest of it is dropped.
    static constexpr std::size_t WordLimit = 512;

    // Appends the device's bytes to `device` and each complete service line
    // (without "!" and its line end) to `words`.
    void take(const char* data, std::size_t count, std::string& device,
              std::vector<std::string>& words);

private:
    bool m_lineStart = true;
    bool m_inWord = false;
    std::string m_word;
};

} // namespace net
