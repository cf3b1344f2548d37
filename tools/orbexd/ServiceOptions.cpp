// SPDX-License-Identifier: GPL-3.0-or-later
#include "ServiceOptions.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

namespace {

QString tr(const char* text) {
    return QCoreApplication::translate("ServiceOptions", text);
}

QString userConfigFile() {
    // If XDG_CONFIG_HOME is unset, ~/.config is used.
    const QString base =
        qEnvironmentVariable("XDG_CONFIG_HOME", QDir::homePath() + QStringLiteral("/.config"));
    return base + QStringLiteral("/orbexd/orbexd.conf");
}

} // namespace

ServiceOptions ServiceOptions::read(const QStringList& arguments) {
    ServiceOptions options;
    bool check = false;
    // Arguments are read left to right, and --help and --version stop at once. "--bogus --help" is
    // a usage error, while "--help --bogus" shows the help.
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (argument == QLatin1String("--help")) {
            options.action = Action::Help;
            options.text = help();
            return options;
        }
        if (argument == QLatin1String("--version")) {
            options.action = Action::Version;
            return options;
        }
        // --system may follow --config. The default file is chosen after the loop, so it follows
        // the final scope.
        if (argument == QLatin1String("--system"))
            options.scope = ServiceConfig::Scope::System;
        else if (argument == QLatin1String("--check"))
            check = true;
        else if (argument == QLatin1String("--config") && i + 1 < arguments.size())
            options.configFile = arguments[++i];
        else if (argument.startsWith(QLatin1String("--config=")))
            options.configFile = argument.mid(int(qstrlen("--config=")));
        else {
            // The first unrecognized argument ends reading, and `text` holds what was wrong.
            options.action = Action::Usage;
            options.text = argument == QLatin1String("--config")
                               ? tr("--config needs a file")
                               : tr("unknown argument %1").arg(argument);
            return options;
        }
    }
    if (options.configFile.isEmpty())
        options.configFile = options.scope == ServiceConfig::Scope::System
                                 ? QStringLiteral("/etc/orbexd/orbexd.conf")
                                 : userConfigFile();
    // --check counts wherever it stands, but help, version and usage errors win because they
    // return early.
    if (check)
        options.action = Action::Check;
    return options;
}

QString ServiceOptions::socketPath() const {
    // A non-empty ORBEXD_SOCKET overrides both scopes. SocketFace then leaves the folder's mode
    // alone.
    const QString named = qEnvironmentVariable("ORBEXD_SOCKET");
    if (!named.isEmpty())
        return named;
    if (scope == ServiceConfig::Scope::System)
        return QStringLiteral("/run/orbexd/orbexd.sock");
    // On Unix the runtime location is normally $XDG_RUNTIME_DIR.
    return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation) +
           QStringLiteral("/orbexd/orbexd.sock");
}

QString ServiceOptions::help() {
    // The paths and ports named here are also written in read(), socketPath() and
    // ServiceConfig::defaultTcpPort(), and must change together.
    return tr("Usage: orbexd [--system] [--config FILE] [--check] [--version] [--help]\n"
              "Owns the lines of the ORBEX units named in its configuration file and shares\n"
              "each with any number of clients (orbex-remote, orbexctl, scripts): port names\n"
              "orbexd:UNIT and orbexd://127.0.0.1:PORT/UNIT.\n"
              "\n"
              "  --system       the system service: configuration /etc/orbexd/orbexd.conf,\n"
              "                 socket /run/orbexd/orbexd.sock, TCP port 7412; unit lines\n"
              "                 are serial paths and network names only\n"
              "                 (without it: a user's own service, configuration\n"
              "                 $XDG_CONFIG_HOME/orbexd/orbexd.conf, socket\n"
              "                 $XDG_RUNTIME_DIR/orbexd/orbexd.sock, TCP port 7413; unit\n"
              "                 lines may also be COM numbers of the user's port map)\n"
              "  --config FILE  read this configuration file instead\n"
              "  --check        check the configuration file and end: each malformed line\n"
              "                 as FILE:LINE: what is wrong on standard error; status 0\n"
              "                 when every line is good, 1 otherwise; opens no line\n"
              "  --version      print the version and end\n"
              "  --help         print this text and end\n"
              "\n"
              "ORBEXD_SOCKET names another socket. SIGHUP reads the configuration again\n"
              "(added units start, removed ones close, the others are not touched);\n"
              "SIGTERM and SIGINT close every line and end. Every write of a client is\n"
              "audited on standard error and in the configured audit-log file.\n"
              "Exit status: 0 done, 1 configuration errors (--check) or the service could\n"
              "not start, 2 a wrong command line.\n");
}
