// SPDX-License-Identifier: GPL-3.0-or-later
// The emulator's options: any argument list is read or refused with a reason,
// what is read is in range, and the options written out read back the same.
#include "FuzzSupport.h"
#include "Options.h"

using FuzzSupport::require;

namespace {

// The arguments that give these options.
QStringList argumentsOf(const Options& o) {
    QStringList arguments{QStringLiteral("--type"),  QString::number(o.deviceType),
                          QStringLiteral("--noise"), QString::number(o.noiseRate, 'g', 17),
                          QStringLiteral("--seed"),  QString::number(o.seed)};
    if (!o.linkPath.isEmpty())
        arguments << QStringLiteral("--link") << o.linkPath;
    if (o.pace)
        arguments << QStringLiteral("--pace");
    if (o.help)
        arguments << QStringLiteral("--help");
    if (o.silentAfterMs >= 0)
        arguments << QStringLiteral("--silent-after") << QString::number(o.silentAfterMs);
    if (o.silentForMs >= 0)
        arguments << QStringLiteral("--silent-for") << QString::number(o.silentForMs);
    return arguments;
}

bool same(const Options& a, const Options& b) {
    return a.deviceType == b.deviceType && a.linkPath == b.linkPath && a.pace == b.pace &&
           a.silentAfterMs == b.silentAfterMs && a.silentForMs == b.silentForMs &&
           a.noiseRate == b.noiseRate && a.seed == b.seed && a.help == b.help;
}

} // namespace

// The input is the argument list, its arguments separated by NUL bytes.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    QStringList arguments;
    for (const QByteArray& argument :
         QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)).split('\0'))
        arguments << QString::fromLocal8Bit(argument);

    QString error;
    const std::optional<Options> options = Options::parse(arguments, error);
    if (!options) {
        require(!error.isEmpty(), "a refusal says why");
        return 0;
    }
    require(options->deviceType == 64 || options->deviceType == 65, "a known device type");
    require(options->noiseRate >= 0 && options->noiseRate <= 1, "a noise rate is a chance");
    require(options->silentAfterMs >= -1 && options->silentForMs >= -1, "no negative time");
    require(options->silentForMs < 0 || options->silentAfterMs >= 0,
            "a silence that ends has begun");

    QString again;
    const std::optional<Options> reread = Options::parse(argumentsOf(*options), again);
    require(reread && same(*reread, *options), "options written out read back the same");
    return 0;
}
