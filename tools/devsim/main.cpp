// SPDX-License-Identifier: GPL-3.0-or-later
// orbex-devsim: plays the ORBEX scan converter over a pseudo-terminal, for
// tests, demonstrations and work without the hardware.
#include "Options.h"
#include "PseudoTerminal.h"
#include "Session.h"

#include <QStringList>
#include <cstdio>

int main(int argc, char** argv) {
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    QString error;
    const std::optional<Options> options = Options::parse(arguments, error);
    if (!options) {
        std::fprintf(stderr, "orbex-devsim: %s\n%s", qPrintable(error),
                     qPrintable(Options::usage()));
        return 2;
    }
    if (options->help) {
        std::fputs(qPrintable(Options::usage()), stdout);
        return 0;
    }
    if (options->version) {
        std::printf("orbex-devsim %s\n", ORBEX_PRODUCT_VERSION);
        return 0;
    }

    PseudoTerminal line;
    if (!line.open(error) ||
        (!options->linkPath.isEmpty() && !line.placeLink(options->linkPath, error))) {
        std::fprintf(stderr, "orbex-devsim: %s\n", qPrintable(error));
        return 1;
    }
    std::printf("%s\n", qPrintable(line.slavePath()));
    std::fflush(stdout);
    return Session(*options, line).run();
}
