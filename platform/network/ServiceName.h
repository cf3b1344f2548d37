// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "NetworkName.h"

#include <optional>
#include <string>
#include <string_view>

namespace net {

// A unit shared by the orbexd service: "orbexd:UNIT" and "orbexd:UNIT?monitor"
// reach it over the service's Unix socket, "orbexd://127.0.0.1:PORT/UNIT" over
// its TCP face on this machine (always as a monitor). UNIT: letters, digits
// and "-", 1 to 32 characters.
struct ServiceAddress {
    std::string unit;
    bool monitor = false;
    std::optional<Endpoint> tcp; // empty: the Unix socket
};

enum class ServiceNameFault {
    None,
    Malformed,
    RemoteHost, // a TCP face on another machine: reached through ssh -L only
};

// Blanks around a name are ignored. True for any name that begins with
// "orbexd:", well formed or not.
bool isServiceName(std::string_view name);

// The address a well-formed service name stands for; `fault` says why not.
std::optional<ServiceAddress> parseServiceName(std::string_view name,
                                               ServiceNameFault* fault = nullptr);

// The line a client opens its session with: "UNIT rack-3\r\n", or with " monitor".
std::string helloLine(const ServiceAddress& address);

// The socket a client looks for: $ORBEXD_SOCKET when set, else the user's
// service's socket when it exists, else the system service's.
std::string serviceSocketPath();

} // namespace net
