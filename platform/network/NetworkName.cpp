// SPDX-License-Identifier: GPL-3.0-or-later
#include "NetworkName.h"

#include <algorithm>
#include <arpa/inet.h>
#include <array>
#include <cctype>

namespace net {

namespace {

struct SchemeName {
    Scheme scheme;
    std::string_view prefix;
};

// Both prefixes are lower case, and parseEndpoint compares the name folded to lower case against
// them.
constexpr std::array<SchemeName, 2> Schemes{{
    {Scheme::Tcp, "tcp://"},
    {Scheme::Rfc2217, "rfc2217://"},
}};

bool isDigits(std::string_view text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool isPortNumber(std::string_view text) {
    // The leading-zero and 5-digit limits keep stoul within range; "65536" passes them but fails
    // the bound, and "0" or "080" fail at once.
    if (!isDigits(text) || text.size() > 5 || text.front() == '0')
        return false;
    const unsigned long value = std::stoul(std::string(text));
    return value >= 1 && value <= 65535;
}

// A host name as DNS allows it (letters, digits, hyphens, dots; no empty
// label), or an IPv4 address, which has the same characters.
bool isHostName(std::string_view text) {
    // Labels may also hold underscores; a single trailing dot ends the last label and is accepted.
    if (text.empty() || text.size() > 253 || text.front() == '.' || text.front() == '-')
        return false;
    std::size_t label = 0;
    for (const char c : text) {
        if (c == '.') {
            if (label == 0)
                return false;
            label = 0;
            continue;
        }
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_')
            return false;
        // Each label is limited to 63 characters.
        if (++label > 63)
            return false;
    }
    return true;
}

bool isIpv6(const std::string& text) {
    in6_addr address{};
    return ::inet_pton(AF_INET6, text.c_str(), &address) == 1;
}

} // namespace

std::string_view trimmedName(std::string_view text) {
    // The view returned points into the caller's buffer, so that buffer must outlive it.
    const auto blank = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    return text;
}

std::string Endpoint::hostPort() const {
    // Only an IPv6 host contains ':', so it is bracketed: "::1" with port 23 gives "[::1]:23".
    const bool v6 = host.find(':') != std::string::npos;
    return (v6 ? "[" + host + "]" : host) + ":" + port;
}

bool isNetworkName(std::string_view name) {
    name = trimmedName(name);
    const std::size_t at = name.find("://");
    if (at == std::string_view::npos || at == 0)
        return false;
    return std::all_of(name.begin(), name.begin() + std::ptrdiff_t(at), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.';
    });
}

std::optional<Endpoint> parseEndpoint(std::string_view name) {
    name = trimmedName(name);
    const auto scheme = std::find_if(Schemes.begin(), Schemes.end(), [&](const SchemeName& s) {
        return name.size() >= s.prefix.size() &&
               std::equal(s.prefix.begin(), s.prefix.end(), name.begin(), [](char a, char b) {
                   return a == std::tolower(static_cast<unsigned char>(b));
               });
    });
    if (scheme == Schemes.end())
        return std::nullopt;
    std::string_view rest = name.substr(scheme->prefix.size());
    if (!rest.empty() && rest.back() == '/')
        rest.remove_suffix(1);
    Endpoint endpoint;
    endpoint.scheme = scheme->scheme;
    std::string_view port;
    if (!rest.empty() && rest.front() == '[') {
        const std::size_t close = rest.find(']');
        if (close == std::string_view::npos || rest.substr(close + 1, 1) != ":")
            return std::nullopt;
        endpoint.host = std::string(rest.substr(1, close - 1));
        if (!isIpv6(endpoint.host))
            return std::nullopt;
        port = rest.substr(close + 2);
    } else {
        // The last colon splits host from port; a host left with a colon, as in "a:b:23", then
        // fails isHostName.
        const std::size_t colon = rest.rfind(':');
        if (colon == std::string_view::npos)
            return std::nullopt;
        endpoint.host = std::string(rest.substr(0, colon));
        if (!isHostName(endpoint.host))
            return std::nullopt;
        port = rest.substr(colon + 1);
    }
    if (!isPortNumber(port))
        return std::nullopt;
    endpoint.port = std::string(port);
    return endpoint;
}

std::string endpointName(const Endpoint& endpoint) {
    const auto scheme = std::find_if(Schemes.begin(), Schemes.end(), [&](const SchemeName& s) {
        return s.scheme == endpoint.scheme;
    });
    // The endpoint's scheme must be one of Schemes; any other would leave the iterator at end.
    return std::string(scheme->prefix) + endpoint.hostPort();
}

} // namespace net
