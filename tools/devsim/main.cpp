// SPDX-License-Identifier: GPL-3.0-or-later
// orbex-devsim: plays the ORBEX scan converter over a pseudo-terminal or a
// TCP port, for tests, demonstrations and work without the hardware.
#include "Options.h"
#include "OrbexVersion.h"
#include "PseudoTerminal.h"
#include "Session.h"
#include "TcpLine.h"

#include <QStringList>
#include <csignal>
#include <cstdio>
#include <memory>

namespace {

// A TCP line when listen is set, otherwise a pseudo-terminal; returns null with `error` set when
// it cannot be made.
std::unique_ptr<DeviceLine> openLine(const Options& options, QString& error) {
    if (!options.listen.isEmpty()) {
        // With SIGPIPE ignored, writing to a closed socket fails with EPIPE instead of killing the
        // process.
        std::signal(SIGPIPE, SIG_IGN); // a client that left is seen on reading
        auto line = std::make_unique<TcpLine>();
        return line->listen(options.listen, error) ? std::move(line) : nullptr;
    }
    auto line = std::make_unique<PseudoTerminal>();
    // The link is placed only after open(), because it points at the slave path; if placing it
    // fails, destroying the unique_ptr unplugs the pair.
    if (!line->open(error) ||
        (!options.linkPath.isEmpty() && !line->placeLink(options.linkPath, error)))
        return nullptr;
    return line;
}

} // namespace

int main(int argc, char** argv) {
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    QString error;
    const std::optional<Options> options = Options::parse(arguments, error);
    // Bad arguments exit with 2, a line that cannot be made with 1, and help and version with 0.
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

    const std::unique_ptr<DeviceLine> line = openLine(*options, error);
    if (!line) {
        std::fprintf(stderr, "orbex-devsim: %s\n", qPrintable(error));
        return 1;
    }
    // The first line on stdout is the line's name, flushed so that a parent reading a pipe gets it
    // before the session starts.
    std::printf("%s\n", qPrintable(line->name()));
    std::fflush(stdout);
    return Session(*options, *line).run();
}
