// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "NetworkLine.h"
#include "ServiceName.h"

#include <QString>
#include <string>

// Port names of units shared by the orbexd service ("orbexd:UNIT",
// "orbexd:UNIT?monitor", "orbexd://127.0.0.1:PORT/UNIT") and what the
// program tells about them and of the service's own words.
namespace ServiceLine {

bool isServiceName(const QString& name);
// Empty when the name is well formed, else the reason and the accepted forms.
QString nameProblem(const QString& name);
// A usage error: the name asks for a service on another machine.
bool namesRemoteHost(const QString& name);
// "rack-3 (orbexd)" for the COM menu and lists; empty for other names.
QString description(const QString& name);

// Why the service could not be reached, or refused the unit, or went away.
NetworkLine::FailureText failureText(const net::ServiceAddress& address,
                                     const std::string& socketPath, const net::Problem& problem,
                                     int limitSeconds);

// What one of the service's own lines means for the user.
struct Word {
    enum class Kind {
        Other,    // not one the program knows: ignored
        ReadOnly, // a write was refused: nothing reached the unit
        State,    // the unit's state; `text` empty while it is connected
    };
    Kind kind = Kind::Other;
    QString text;
};
Word meaning(const std::string& word, const QString& unit);

} // namespace ServiceLine
