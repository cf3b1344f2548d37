// SPDX-License-Identifier: GPL-3.0-or-later
// orbexctl's command line: any argument list is run, answered with help or
// the version, or refused with a reason; what is read is sound, reads back
// the same when written out again, and the command's own arguments are taken
// or refused with a reason.
#include "CommandLine.h"
#include "ExitStatus.h"
#include "FuzzSupport.h"

using FuzzSupport::require;

namespace {

// The arguments that give this command line.
QStringList argumentsOf(const CommandLine& line) {
    QStringList arguments{QStringLiteral("orbexctl")};
    if (takesOption(*line.command, QStringLiteral("timeout")))
        arguments << QStringLiteral("--timeout=%1").arg(line.invocation.timeoutMs);
    if (takesOption(*line.command, QStringLiteral("port")))
        for (const QString& port : line.ports)
            arguments << QStringLiteral("--port=") + port;
    if (line.invocation.json)
        arguments << QStringLiteral("--json");
    if (line.invocation.dryRun)
        arguments << QStringLiteral("--dry-run");
    if (line.invocation.raw)
        arguments << QStringLiteral("--raw");
    if (line.invocation.force)
        arguments << QStringLiteral("--force");
    if (!line.invocation.outputDir.isEmpty())
        arguments << QStringLiteral("--output-dir=") + line.invocation.outputDir;
    return arguments << QStringLiteral("--") << QLatin1String(line.command->name)
                     << line.invocation.arguments;
}

bool same(const CommandLine& a, const CommandLine& b) {
    return a.action == b.action && a.command == b.command && a.ports == b.ports &&
           a.invocation.arguments == b.invocation.arguments &&
           a.invocation.timeoutMs == b.invocation.timeoutMs &&
           a.invocation.json == b.invocation.json && a.invocation.dryRun == b.invocation.dryRun &&
           a.invocation.raw == b.invocation.raw && a.invocation.force == b.invocation.force &&
           a.invocation.outputDir == b.invocation.outputDir;
}

} // namespace

// The input is the argument list after the program's name, its arguments
// separated by NUL bytes.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    QStringList arguments{QStringLiteral("orbexctl")};
    for (const QByteArray& argument :
         QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)).split('\0'))
        arguments << QString::fromLocal8Bit(argument);

    const CommandLine line = readCommandLine(arguments);
    switch (line.action) {
    case CommandLine::Action::Usage:
        require(!line.text.isEmpty(), "a refusal says why");
        return 0;
    case CommandLine::Action::Help:
        require(line.text.contains(QStringLiteral("restore FILE")), "help lists the commands");
        return 0;
    case CommandLine::Action::Version:
        return 0;
    case CommandLine::Action::Run:
        break;
    }
    require(line.command != nullptr, "a command to run");
    require(line.invocation.timeoutMs > 0, "a time-out is positive");
    for (const auto& [set, option] : {std::pair{line.invocation.json, "json"},
                                      {line.invocation.dryRun, "dry-run"},
                                      {line.invocation.raw, "raw"},
                                      {line.invocation.force, "force"},
                                      {!line.invocation.outputDir.isEmpty(), "output-dir"}})
        require(!set || takesOption(*line.command, QLatin1String(option)),
                "only options that the command takes are set");
    QStringList ports = line.ports;
    require(!ports.isEmpty() && ports.removeDuplicates() == 0, "ports given once each");
    require(same(readCommandLine(argumentsOf(line)), line),
            "a command line written out reads back the same");

    // list and restore look at the system or a file; the others only read
    // their arguments.
    const QString name = QLatin1String(line.command->name);
    if (!line.command->prepare || name == QLatin1String("restore"))
        return 0;
    try {
        line.command->prepare(line.invocation);
    } catch (const UsageError& e) {
        require(!e.message().isEmpty(), "a refused argument says why");
    }
    return 0;
}
