// SPDX-License-Identifier: GPL-3.0-or-later
#include "ServiceReader.h"

namespace net {

void ServiceReader::take(const char* data, std::size_t count, std::string& device,
                         std::vector<std::string>& words) {
    for (std::size_t i = 0; i < count; ++i) {
        const char c = data[i];
        // The state lives in the members, so a line cut across calls is joined: "!R" and then
        // "O\n" yield the word "RO".
        if (m_lineStart && c == '!') {
            m_inWord = true;
            m_word.clear();
            m_lineStart = false;
            continue;
        }
        m_lineStart = c == '\n';
        if (!m_inWord) {
            device += c;
            continue;
        }
        // The newline that ends a service line goes to neither output; a word longer than
        // WordLimit is cut but still ends here.
        if (c == '\n') {
            if (!m_word.empty() && m_word.back() == '\r')
                m_word.pop_back();
            words.push_back(std::move(m_word));
            m_word.clear();
            m_inWord = false;
        } else if (m_word.size() < WordLimit) {
            m_word += c;
        }
    }
}

} // namespace net
