// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace net {

enum class Scheme { Tcp, Rfc2217 };

// Where a network line is: "tcp://HOST:PORT" or "rfc2217://HOST:PORT", HOST
// a name, an IPv4 address or a bracketed IPv6 address.
struct Endpoint {
    Scheme scheme = Scheme::Tcp;
    std::string host; // without brackets
    std::string port; // decimal, 1 to 65535

    // "HOST:PORT", brackets around an IPv6 address.
    std::string hostPort() const;
};

// A name without the blanks around it, as pasted or written in a file.
std::string_view trimmedName(std::string_view name);

// Blanks around a name are ignored.
// True for any name with a "scheme://" start: such a name is a network name,
// well formed or not, never a path.
bool isNetworkName(std::string_view name);

// The endpoint a well-formed network name stands for.
std::optional<Endpoint> parseEndpoint(std::string_view name);

// The name an endpoint is written as.
std::string endpointName(const Endpoint& endpoint);

} // namespace net
