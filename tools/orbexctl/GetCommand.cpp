// SPDX-License-Identifier: GPL-3.0-or-later
// get: NAME=VALUE for each parameter asked, from the device's report.
#include "Commands.h"
#include "DeviceSession.h"
#include "ExitStatus.h"
#include "Orbex_d.h"

#include <utility>
#include <vector>

// Every name is resolved before any port opens, so one unknown name throws UsageError and prints
// no values at all.
PortWork prepareGet(const Invocation& invocation) {
    if (invocation.arguments.isEmpty())
        throw UsageError(QStringLiteral("get needs at least one parameter name"));
    // Keeps each name as the user gave it, in order and with repeats, so the output echoes their
    // spelling once per request.
    std::vector<std::pair<QString, int>> asked;
    for (const QString& name : invocation.arguments) {
        const int index = CommandTable::findParameter(name);
        if (index < 0)
            throw UsageError(QStringLiteral("unknown parameter \"%1\"").arg(name));
        asked.emplace_back(name, index);
    }
    return {[asked](DeviceSession& session) {
        for (const auto& [name, index] : asked)
            session.print(name + QLatin1Char('=') + QString::number(session.driver().value(index)));
        session.finish(ExitStatus::Done);
    }};
}
