// SPDX-License-Identifier: GPL-3.0-or-later
#include "CommandLine.h"

#include "NetworkLine.h"
#include "PortResolver.h"

#include <QCommandLineParser>
#include <QRegularExpression>
#include <algorithm>
#include <utility>

namespace {

// Every command but list works on ports, within the time-out.
#define ORBEX_ON_PORTS "port timeout "
// The order here is the order in the help text. The macro's trailing space keeps "port timeout"
// apart from the words after it, and list has the only null prepare function.
const CommandEntry Commands[] = {
    {"list", "list                 serial devices and port names", nullptr, ""},
    {"info", "info                 model, firmware, checksums, option", prepareInfo,
     ORBEX_ON_PORTS},
    {"get", "get NAME...          print NAME=VALUE", prepareGet, ORBEX_ON_PORTS},
    {"set",
     "set [--force] NAME=VALUE...\n"
     "                       send values, print what the device reports",
     prepareSet, ORBEX_ON_PORTS "force"},
    {"dump",
     "dump [--json] [--output-dir DIR]\n"
     "                       all parameters as a profile",
     prepareDump, ORBEX_ON_PORTS "json output-dir"},
    {"restore", "restore FILE         send a profile's adjustments [--dry-run]", prepareRestore,
     ORBEX_ON_PORTS "dry-run"},
    {"watch", "watch [--raw]        print reply lines until interrupted", prepareWatch,
     ORBEX_ON_PORTS "raw"},
    {"send", "send [--force] TEXT   send a raw command, print the replies", prepareSend,
     ORBEX_ON_PORTS "force"},
};
#undef ORBEX_ON_PORTS

// The action stays Usage and `text` carries the reason.
CommandLine usage(const QString& text) {
    CommandLine line;
    line.text = text;
    return line;
}

// What is wrong with a port name that cannot stand for any port: a COM number
// outside com1 to com10, or a malformed network or orbexd name (an orbexd
// service on another machine too); empty for the rest.
QString portNameProblem(const QString& port) {
    static const QRegularExpression anyCom(QStringLiteral(R"(^(?:\\\\\.\\)?com\d+$)"),
                                           QRegularExpression::CaseInsensitiveOption);
    const std::optional<qint64> number = PortResolver::comNumber(port);
    if (anyCom.match(port).hasMatch() && (!number || *number > PortMap::PortCount))
        return QStringLiteral("--port %1: the COM names are com1 to com%2")
            .arg(NetworkLine::nameInMessage(port))
            .arg(PortMap::PortCount);
    // Network names are checked by NetworkLine; any carriage return in its message becomes a
    // space.
    QString network = NetworkLine::isNetworkName(port) ? NetworkLine::nameProblem(port) : QString();
    return network.isEmpty()
               ? QString()
               : QStringLiteral("--port: ") + network.replace(QLatin1Char('\r'), QLatin1Char(' '));
}

} // namespace

// Whole words only: "dry" does not match "dry-run", and a command with an empty list takes no
// option at all.
bool takesOption(const CommandEntry& command, const QString& name) {
    return QString::fromLatin1(command.options)
        .split(QLatin1Char(' '), Qt::SkipEmptyParts)
        .contains(name);
}

CommandLine readCommandLine(const QStringList& arguments) {
    QString description = QStringLiteral("Reads and sets an ORBEX scan converter over its serial "
                                         "line.\n\nCommands:");
    for (const CommandEntry& c : Commands)
        description += QStringLiteral("\n  ") + QLatin1String(c.synopsis);
    QCommandLineParser parser;
    parser.setApplicationDescription(description);
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption port(QStringLiteral("port"),
                                  QStringLiteral("com1 to com10, a device path, tcp://HOST:PORT, "
                                                 "rfc2217://HOST:PORT or a unit of the orbexd "
                                                 "service (orbexd:UNIT, orbexd:UNIT?monitor, "
                                                 "orbexd://127.0.0.1:PORT/UNIT); repeat for more."),
                                  QStringLiteral("PORT"));
    const QCommandLineOption timeout(
        QStringLiteral("timeout"),
        QStringLiteral("Wait for the device's replies so long (default 3000); a "
                       "network line has 5 s to connect besides."),
        QStringLiteral("MS"), QStringLiteral("3000"));
    const QCommandLineOption json(QStringLiteral("json"), QStringLiteral("dump: write JSON."));
    const QCommandLineOption dryRun(QStringLiteral("dry-run"),
                                    QStringLiteral("restore: print what would be sent."));
    const QCommandLineOption force(
        QStringLiteral("force"),
        QStringLiteral("set, send: also send commands and debug values that a restore never "
                       "sends."));
    const QCommandLineOption outputDir(
        QStringLiteral("output-dir"),
        QStringLiteral("dump: write one profile per port into DIR, named after the port."),
        QStringLiteral("DIR"));
    const QCommandLineOption raw(QStringLiteral("raw"),
                                 QStringLiteral("watch: show each value in hexadecimal and bits."));
    parser.addOptions({port, timeout, json, dryRun, raw, force, outputDir});
    parser.addPositionalArgument(QStringLiteral("command"), QStringLiteral("What to do."),
                                 QStringLiteral("COMMAND [ARGS]"));
    // parse() prints nothing and does not exit, unlike process(); an unknown option returns its
    // error text as usage.
    if (!parser.parse(arguments))
        return usage(parser.errorText());
    CommandLine line;
    // Help and version are handled before the command is looked at, so they work with no command
    // given.
    if (parser.isSet(QStringLiteral("help"))) {
        line.action = CommandLine::Action::Help;
        line.text = parser.helpText();
        return line;
    }
    if (parser.isSet(QStringLiteral("version"))) {
        line.action = CommandLine::Action::Version;
        return line;
    }

    QStringList positional = parser.positionalArguments();
    if (positional.isEmpty())
        return usage(QStringLiteral("no command given"));
    const QString name = positional.takeFirst();
    const auto entry = std::find_if(std::begin(Commands), std::end(Commands),
                                    [&](const CommandEntry& c) { return name == c.name; });
    if (entry == std::end(Commands))
        return usage(QStringLiteral("unknown command \"%1\"").arg(name));

    // optionNames() lists only the options actually given, so the default of --timeout is not
    // counted, but "list --port com1" is refused.
    for (const QString& option : parser.optionNames())
        if (!takesOption(*entry, option))
            return usage(QStringLiteral("--%1 does not apply to %2").arg(option, name));

    line.invocation.arguments = positional;
    bool timeoutOk = false;
    // Text that is not a number fails toInt and leaves timeoutOk false; zero and negative values
    // are refused as well.
    line.invocation.timeoutMs = parser.value(timeout).toInt(&timeoutOk);
    if (!timeoutOk || line.invocation.timeoutMs <= 0)
        return usage(QStringLiteral("--timeout needs a positive number of milliseconds"));
    line.invocation.json = parser.isSet(json);
    line.invocation.dryRun = parser.isSet(dryRun);
    line.invocation.raw = parser.isSet(raw);
    line.invocation.force = parser.isSet(force);
    line.invocation.outputDir = parser.value(outputDir);
    // isSet() tells an --output-dir given as empty apart from one not given at all.
    if (parser.isSet(outputDir) && line.invocation.outputDir.isEmpty())
        return usage(QStringLiteral("--output-dir needs a folder"));
    line.ports = parser.values(port);
    if (line.ports.isEmpty())
        line.ports << QStringLiteral("com1");
    // Duplicates are compared as exact strings, so "COM1" and "com1" both stay; an empty --port
    // value survives this and is refused just below.
    line.ports.removeDuplicates();
    if (line.ports.contains(QString()))
        return usage(QStringLiteral("--port needs a port name or path"));
    for (const QString& name : std::as_const(line.ports))
        if (const QString problem = portNameProblem(name); !problem.isEmpty())
            return usage(problem);
    line.action = CommandLine::Action::Run;
    // Points into the static Commands table, so it remains valid for as long as the program runs.
    line.command = entry;
    return line;
}
