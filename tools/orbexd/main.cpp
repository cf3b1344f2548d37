// SPDX-License-Identifier: GPL-3.0-or-later
// orbexd: shares the lines of many units with many clients. Reads the
// options, then checks the configuration or runs the service.
#include "OrbexVersion.h"
#include "Service.h"
#include "ServiceConfig.h"
#include "ServiceOptions.h"
#include "SignalCloser.h"

#include <QCoreApplication>
#include <cstdio>

namespace {

// Reads the configuration, prints each problem on its own line on stderr, and exits with 0 when
// there are none and 1 otherwise.
int check(const ServiceOptions& options) {
    const ServiceConfig config = ServiceConfig::read(options.configFile, options.scope);
    for (const QString& problem : config.problems)
        std::fprintf(stderr, "%s\n", qPrintable(problem));
    return config.problems.isEmpty() ? 0 : 1;
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("orbexd"));
    QCoreApplication::setApplicationVersion(QStringLiteral(ORBEX_PRODUCT_VERSION));

    // mid(1) drops the program name, so the options see only the user's arguments.
    const ServiceOptions options = ServiceOptions::read(app.arguments().mid(1));
    // The exit codes are 2 for a usage error, 0 for help and version, the result of check, and
    // otherwise whatever the event loop returns.
    switch (options.action) {
    case ServiceOptions::Action::Usage:
        std::fprintf(stderr, "orbexd: %s\nTry 'orbexd --help'.\n", qPrintable(options.text));
        return 2;
    case ServiceOptions::Action::Help:
        std::fputs(qPrintable(options.text), stdout);
        return 0;
    case ServiceOptions::Action::Version:
        std::printf("orbexd %s\n", ORBEX_PRODUCT_VERSION);
        return 0;
    case ServiceOptions::Action::Check:
        return check(options);
    case ServiceOptions::Action::Run:
        break;
    }
    Service service(options);
    // The closer's callback stops the service before it ends the event loop. The hang-up callback
    // only reloads the service and keeps it running.
    SignalCloser closer([&] {
        service.stop();
        QCoreApplication::quit();
    });
    closer.onHangUp([&] { service.reload(); });
    // A failed start returns 1 without ever entering the event loop.
    if (!service.start())
        return 1;
    return QCoreApplication::exec();
}
