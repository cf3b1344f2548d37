// SPDX-License-Identifier: GPL-3.0-or-later
#include "ServiceName.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdlib>
#include <sys/stat.h>

namespace net {

namespace {

constexpr std::string_view Prefix = "orbexd:";
constexpr std::string_view TcpPrefix = "orbexd://";
constexpr std::string_view MonitorSuffix = "?monitor";
constexpr std::size_t UnitLength = 32;
constexpr std::array<std::string_view, 3> LoopbackHosts{"127.0.0.1", "::1", "localhost"};

// Only text is lower-cased before the comparison, so prefix must be written in lower case:
// "ORBEXD:rack" matches "orbexd:".
bool startsWithNoCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
               return a == std::tolower(static_cast<unsigned char>(b));
           });
}

// Letters, digits and "-", from 1 to UnitLength characters: "rack-3" passes and "rack_3" does not.
bool isUnitName(std::string_view unit) {
    return !unit.empty() && unit.size() <= UnitLength &&
           std::all_of(unit.begin(), unit.end(), [](char c) {
               return std::isalnum(static_cast<unsigned char>(c)) || c == '-';
           });
}

std::optional<ServiceAddress> failed(ServiceNameFault* fault, ServiceNameFault why) {
    if (fault)
        *fault = why;
    return std::nullopt;
}

} // namespace

bool isServiceName(std::string_view name) {
    return startsWithNoCase(trimmedName(name), Prefix);
}

std::optional<ServiceAddress> parseServiceName(std::string_view name, ServiceNameFault* fault) {
    if (fault)
        *fault = ServiceNameFault::None;
    name = trimmedName(name);
    if (!isServiceName(name))
        return failed(fault, ServiceNameFault::Malformed);
    ServiceAddress address;
    // The suffix is matched case-sensitively and removed first, so "orbexd:rack-3?monitor" leaves
    // the unit "rack-3" with monitor set.
    if (name.size() >= MonitorSuffix.size() &&
        name.substr(name.size() - MonitorSuffix.size()) == MonitorSuffix) {
        address.monitor = true;
        name.remove_suffix(MonitorSuffix.size());
    }
    std::string_view unit = name.substr(Prefix.size());
    if (startsWithNoCase(name, TcpPrefix)) {
        const std::string_view rest = name.substr(TcpPrefix.size());
        const std::size_t slash = rest.find('/');
        if (slash == std::string_view::npos)
            return failed(fault, ServiceNameFault::Malformed);
        const auto endpoint = parseEndpoint("tcp://" + std::string(rest.substr(0, slash)));
        if (!endpoint)
            return failed(fault, ServiceNameFault::Malformed);
        unit = rest.substr(slash + 1);
        if (!isUnitName(unit))
            return failed(fault, ServiceNameFault::Malformed);
        std::string host = endpoint->host;
        std::transform(host.begin(), host.end(), host.begin(),
                       [](unsigned char c) { return char(std::tolower(c)); });
        // The host is lower-cased and compared without its brackets, so "LOCALHOST" and "[::1]"
        // pass; any other host gives RemoteHost.
        if (std::find(LoopbackHosts.begin(), LoopbackHosts.end(), host) == LoopbackHosts.end())
            return failed(fault, ServiceNameFault::RemoteHost);
        address.tcp = endpoint;
        address.monitor = true; // the TCP face has no writers
    }
    // For the Unix-socket form this is the only check of the unit, which is everything after
    // "orbexd:".
    if (!isUnitName(unit))
        return failed(fault, ServiceNameFault::Malformed);
    address.unit = std::string(unit);
    return address;
}

std::string helloLine(const ServiceAddress& address) {
    return "UNIT " + address.unit + (address.monitor ? " monitor" : "") + "\r\n";
}

std::string serviceSocketPath() {
    if (const char* named = std::getenv("ORBEXD_SOCKET"); named && *named)
        return named;
    // Only an absolute XDG_RUNTIME_DIR is used, and its socket only when stat finds something at
    // that path; otherwise the system path is returned.
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime == '/') {
        const std::string users = std::string(runtime) + "/orbexd/orbexd.sock";
        struct stat st {};
        if (::stat(users.c_str(), &st) == 0)
            return users;
    }
    return "/run/orbexd/orbexd.sock";
}

} // namespace net
