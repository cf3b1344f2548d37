// orbexctl: the device from the command line. Reads the options, then hands
// the command to its own file.
#include "Commands.h"
#include "ExitStatus.h"
#include "PortRunner.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <cstdio>

namespace {

struct CommandEntry {
    const char* name;
    const char* synopsis;
    PortWork (*prepare)(const Invocation&); // null: runs without a port
};

const CommandEntry Commands[] = {
    {"list", "list                 serial devices and port names", nullptr},
    {"info", "info                 model, firmware, checksums, option", prepareInfo},
    {"get", "get NAME...          print NAME=VALUE", prepareGet},
    {"set", "set NAME=VALUE...    send values, print what the device reports", prepareSet},
    {"dump", "dump [--json]        all parameters as a profile", prepareDump},
    {"restore", "restore FILE         send a profile's adjustments [--dry-run]", prepareRestore},
    {"watch", "watch [--raw]        print reply lines until interrupted", prepareWatch},
    {"send", "send TEXT            send a raw command, print the replies", prepareSend},
};

int usageError(const QString& text) {
    std::fprintf(stderr, "orbexctl: %s\nTry 'orbexctl --help'.\n", qPrintable(text));
    return ExitStatus::Usage;
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("orbexctl"));
    QCoreApplication::setApplicationVersion(QStringLiteral(ORBEX_PRODUCT_VERSION));

    QString description = QStringLiteral("Reads and sets an Orbex scan converter over its serial "
                                         "line.\n\nCommands:");
    for (const CommandEntry& c : Commands)
        description += QStringLiteral("\n  ") + QLatin1String(c.synopsis);
    QCommandLineParser parser;
    parser.setApplicationDescription(description);
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption port(
        QStringLiteral("port"), QStringLiteral("com1 to com10 or a device path; repeat for more."),
        QStringLiteral("PORT"));
    const QCommandLineOption timeout(QStringLiteral("timeout"),
                                     QStringLiteral("Wait for the device so long (default 3000)."),
                                     QStringLiteral("MS"), QStringLiteral("3000"));
    const QCommandLineOption json(QStringLiteral("json"), QStringLiteral("dump: write JSON."));
    const QCommandLineOption dryRun(QStringLiteral("dry-run"),
                                    QStringLiteral("restore: print what would be sent."));
    const QCommandLineOption raw(QStringLiteral("raw"),
                                 QStringLiteral("watch: show each value in hexadecimal and bits."));
    parser.addOptions({port, timeout, json, dryRun, raw});
    parser.addPositionalArgument(QStringLiteral("command"), QStringLiteral("What to do."),
                                 QStringLiteral("COMMAND [ARGS]"));
    if (!parser.parse(QCoreApplication::arguments()))
        return usageError(parser.errorText());
    if (parser.isSet(QStringLiteral("help")))
        parser.showHelp(ExitStatus::Done);
    if (parser.isSet(QStringLiteral("version")))
        parser.showVersion();

    QStringList positional = parser.positionalArguments();
    if (positional.isEmpty())
        return usageError(QStringLiteral("no command given"));
    const QString name = positional.takeFirst();
    const auto entry = std::find_if(std::begin(Commands), std::end(Commands),
                                    [&](const CommandEntry& c) { return name == c.name; });
    if (entry == std::end(Commands))
        return usageError(QStringLiteral("unknown command \"%1\"").arg(name));

    Invocation invocation;
    invocation.arguments = positional;
    bool timeoutOk = false;
    invocation.timeoutMs = parser.value(timeout).toInt(&timeoutOk);
    if (!timeoutOk || invocation.timeoutMs <= 0)
        return usageError(QStringLiteral("--timeout needs a positive number of milliseconds"));
    invocation.json = parser.isSet(json);
    invocation.dryRun = parser.isSet(dryRun);
    invocation.raw = parser.isSet(raw);
    QStringList ports = parser.values(port);
    if (ports.isEmpty())
        ports << QStringLiteral("com1");
    ports.removeDuplicates();
    if (ports.contains(QString()))
        return usageError(QStringLiteral("--port needs a port name or path"));

    try {
        if (!entry->prepare)
            return runList(invocation);
        return runOnPorts(ports, invocation, entry->prepare(invocation));
    } catch (const UsageError& e) {
        return usageError(e.message());
    }
}
