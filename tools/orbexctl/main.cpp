// SPDX-License-Identifier: GPL-3.0-or-later
// orbexctl: the device from the command line. Reads the options, then hands
// the command to its own file.
#include "CommandLine.h"
#include "ErrorOutput.h"
#include "ExitStatus.h"
#include "OrbexVersion.h"
#include "PortRunner.h"

#include <QCoreApplication>
#include <cstdio>

namespace {

int usageError(const QString& text) {
    printErrorLine(text);
    std::fputs("Try 'orbexctl --help'.\n", stderr);
    return ExitStatus::Usage;
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("orbexctl"));
    QCoreApplication::setApplicationVersion(QStringLiteral(ORBEX_PRODUCT_VERSION));

    const CommandLine line = readCommandLine(QCoreApplication::arguments());
    switch (line.action) {
    case CommandLine::Action::Usage:
        return usageError(line.text);
    case CommandLine::Action::Help:
        std::fputs(qPrintable(line.text), stdout);
        return ExitStatus::Done;
    case CommandLine::Action::Version:
        std::printf("%s %s\n", qPrintable(QCoreApplication::applicationName()),
                    qPrintable(QCoreApplication::applicationVersion()));
        return ExitStatus::Done;
    case CommandLine::Action::Run:
        break;
    }
    try {
        if (!line.command->prepare)
            return runList(line.invocation);
        return runOnPorts(line.ports, line.invocation, line.command->prepare(line.invocation));
    } catch (const UsageError& e) {
        return usageError(e.message());
    }
}
