// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "NetworkStream.h"

#include <QString>

// Port names for lines on the network ("tcp://HOST:PORT",
// "rfc2217://HOST:PORT", and the orbexd service's names, see ServiceLine)
// and what the program tells about them.
namespace NetworkLine {

// Any "scheme://" or "orbexd:" name: a line reached through a socket, well
// formed or not, never a path.
bool isNetworkName(const QString& name);
// A port name as messages show it: without surrounding blanks, and cut with
// "..." past MessageNameLength characters, so that a pasted text cannot
// flood a message.
constexpr qsizetype MessageNameLength = 80;
QString nameInMessage(const QString& name);
// Empty when the name is well formed, else the reason and the accepted forms.
QString nameProblem(const QString& name);
// "HOST:PORT (network)" for the COM menu and lists; empty for other names.
QString description(const QString& name);

// Why a network line failed, as a reason line and a hint line.
struct FailureText {
    QString reason;
    QString hint;
};
FailureText failureText(const net::Endpoint& endpoint, const net::Problem& problem,
                        int limitSeconds);

// A server's own words, on one line, without control characters.
QString serverText(const std::string& text);

} // namespace NetworkLine
