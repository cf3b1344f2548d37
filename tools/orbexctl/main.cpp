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
#include <fcntl.h>
#include <unistd.h>

namespace {

int usageError(const QString& text) {
    printErrorLine(text);
    std::fputs("Try 'orbexctl --help'.\n", stderr);
    return ExitStatus::Usage;
}

} // namespace

int main(int argc, char* argv[]) {
    // A closed standard input would go to the first descriptor Qt opens, and
    // "restore -" would wait on that for ever: remember it was closed, and
    // hold its number with /dev/null before anything else can take it.
    const bool inputClosed = ::fcntl(STDIN_FILENO, F_GETFD) == -1;
    if (inputClosed)
        ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("orbexctl"));
    QCoreApplication::setApplicationVersion(QStringLiteral(ORBEX_PRODUCT_VERSION));

    CommandLine line = readCommandLine(QCoreApplication::arguments());
    line.invocation.inputClosed = inputClosed;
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
        const PortWork work = line.command->prepare(line.invocation);
        if (!work.run)
            return ExitStatus::Done;
        return runOnPorts(line.ports, line.invocation, work);
    } catch (const InputError& e) {
        printErrorLine(e.message());
        return ExitStatus::Usage;
    } catch (const UsageError& e) {
        return usageError(e.message());
    }
}
