// SPDX-License-Identifier: GPL-3.0-or-later
#include "Options.h"

#include "CommandTable.h"
#include "DeviceModels.h"
#include "NameValue.h"
#include "ParameterSettings.h"

#include <algorithm>
#include <iterator>

namespace {

// Reads a whole number in [min, max]; false for anything else.
bool readNumber(const QString& text, qint64 min, qint64 max, qint64& value) {
    bool ok = false;
    // value is written even when the check fails; callers use it only when the function returned
    // true.
    value = text.toLongLong(&ok);
    return ok && value >= min && value <= max;
}

// "MS:name=value,MS:name=value,...": each change MS milliseconds after the
// one before, on a setting within its range.
bool readFrontPanel(const QString& text, std::vector<FrontPanelStep>& steps) {
    // An empty item, as after a trailing comma, has no colon and makes the whole option fail; a
    // failure here makes parse() return nothing, so the steps already pushed do not matter.
    for (const QString& item : text.split(QLatin1Char(','))) {
        const qsizetype colon = item.indexOf(QLatin1Char(':'));
        FrontPanelStep step{};
        // The delay has the same bound as the other durations, 2^40 milliseconds.
        if (colon < 0 || !readNumber(item.left(colon), 0, qint64(1) << 40, step.afterMs))
            return false;
        try {
            // findParameter is handed to NameValue as the lookup of names; any NameValue::Error
            // thrown while reading turns into false.
            const NameValue::Pair pair =
                NameValue::read(item.mid(colon + 1), CommandTable::findParameter);
            step.index = pair.index;
            step.value = pair.value;
        } catch (const NameValue::Error&) {
            return false;
        }
        // "500:hPos=10", for instance, becomes a step 500 ms after the one before, on hPos's
        // index, with value 10, accepted only when hPos is writable and 10 is within its maximum.
        if (!CommandTable::isWritable(step.index) ||
            step.value > ParameterSettings::maximum(step.index))
            return false;
        steps.push_back(step);
    }
    return true;
}

// The options without a value.
struct Flag {
    const char* name;
    // A pointer to member, so one loop sets whichever bool the flag names.
    bool Options::*field;
};
// "--help" and "-h" both set the same field.
constexpr Flag flags[] = {{"--help", &Options::help},
                          {"-h", &Options::help},
                          {"--version", &Options::version},
                          {"--pace", &Options::pace}};

} // namespace

std::optional<Options> Options::parse(const QStringList& arguments, QString& error) {
    Options o;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& name = arguments[i];
        // Flags are tried first; any other name takes the next argument as its value, even one
        // that starts with "--".
        const auto flag = std::find_if(std::begin(flags), std::end(flags), [&](const Flag& f) {
            return name == QLatin1String(f.name);
        });
        if (flag != std::end(flags)) {
            o.*flag->field = true;
            continue;
        }
        // A last argument that is not a flag may be an unknown option or a known one without its
        // value; the message covers both.
        if (i + 1 >= arguments.size()) {
            error = QStringLiteral("unknown option or missing value: %1").arg(name);
            return std::nullopt;
        }
        // The value is consumed here, so the loop goes on with the argument after it.
        const QString value = arguments[++i];
        qint64 number = 0;
        bool ok = true;
        if (name == QLatin1String("--type")) {
            // The whole 32-bit range is read, then only a type DeviceModels knows passes.
            ok = readNumber(value, 0, 0xFFFFFFFF, number) && DeviceModels::isKnown(quint32(number));
            o.deviceType = quint32(number);
        } else if (name == QLatin1String("--link")) {
            ok = !value.isEmpty();
            o.linkPath = value;
        } else if (name == QLatin1String("--listen")) {
            ok = !value.isEmpty();
            o.listen = value;
        } else if (name == QLatin1String("--silent-after")) {
            // Durations run from 0 to 2^40 ms; -1, the default, can only come from not giving the
            // option.
            ok = readNumber(value, 0, qint64(1) << 40, o.silentAfterMs);
        } else if (name == QLatin1String("--silent-for")) {
            ok = readNumber(value, 0, qint64(1) << 40, o.silentForMs);
        } else if (name == QLatin1String("--replug-after")) {
            ok = readNumber(value, 0, qint64(1) << 40, o.replugAfterMs);
        } else if (name == QLatin1String("--unplugged-for")) {
            ok = readNumber(value, 0, qint64(1) << 40, o.unpluggedForMs);
        } else if (name == QLatin1String("--pace-ms")) {
            // The lowest accepted value is 1, so a paceMs of -1 still means the option was not
            // given.
            ok = readNumber(value, 1, 60'000, o.paceMs);
        } else if (name == QLatin1String("--front-panel")) {
            ok = readFrontPanel(value, o.frontPanel);
        } else if (name == QLatin1String("--noise")) {
            // The rate must lie between 0 and 1, ends included.
            o.noiseRate = value.toDouble(&ok);
            ok = ok && o.noiseRate >= 0 && o.noiseRate <= 1;
        } else if (name == QLatin1String("--seed")) {
            // Any 32-bit value is a valid seed.
            ok = readNumber(value, 0, 0xFFFFFFFFLL, number);
            o.seed = quint32(number);
        } else {
            error = QStringLiteral("unknown option: %1").arg(name);
            return std::nullopt;
        }
        if (!ok) {
            error = QStringLiteral("bad value for %1: %2").arg(name, value);
            return std::nullopt;
        }
    }
    // The clashes are checked after all arguments, so their order does not matter; an option given
    // twice keeps its last value.
    if (!o.listen.isEmpty() && !o.linkPath.isEmpty()) {
        error = QStringLiteral("--link needs the pseudo-terminal, which --listen replaces");
        return std::nullopt;
    }
    // paceMs is 1 or more once given, so a value of 0 or more means both ways of setting the pace
    // were used.
    if (o.pace && o.paceMs >= 0) {
        error = QStringLiteral("--pace and --pace-ms each set the pace: give one");
        return std::nullopt;
    }
    // Silent for a while with no start given: silent from the start.
    if (o.silentForMs >= 0 && o.silentAfterMs < 0)
        o.silentAfterMs = 0;
    // help and version are only recorded here; every other argument is still checked as usual.
    return o;
}

// The text describes what parse() accepts and what the emulator does with it, so a change to
// either calls for a change here.
QString Options::usage() {
    return QStringLiteral(
        "Usage: orbex-devsim [options]\n"
        "Plays the ORBEX scan converter on a pseudo-terminal. The first line on\n"
        "standard output is the slave path to open as the serial port (with\n"
        "--listen, the tcp:// name to open).\n"
        "\n"
        "  --type 64|65         device type reported to \"?\" (default 64; 65 has genlock)\n"
        "  --link PATH          also place a symlink to the slave at PATH (removed at exit)\n"
        "  --listen HOST:PORT   serve on this TCP port instead of a pseudo-terminal, as a\n"
        "                       raw device server line: one client at a time, another\n"
        "                       one is told \"Port already in use\" and closed; the\n"
        "                       settings stay across clients (PORT 0: a free port;\n"
        "                       an IPv6 address in brackets)\n"
        "  --pace               send at the real 9600-baud character time (1.04 ms a character)\n"
        "  --pace-ms N          send one byte every N milliseconds (1 to 60000), a slow line\n"
        "  --front-panel STEPS  play changes made on the unit's front panel: STEPS is\n"
        "                       MS:NAME=VALUE[,MS:NAME=VALUE...], each MS milliseconds\n"
        "                       after the one before (the first after the start); NAME is\n"
        "                       a property name (hPos) or reply key (HP) of a setting,\n"
        "                       VALUE within its range. Each change is applied and\n"
        "                       reported with its reply line, unasked, as the unit does\n"
        "  --silent-after MS    fall silent MS milliseconds after the start\n"
        "  --silent-for MS      stay silent for MS milliseconds, then answer again\n"
        "                       (alone: silent for MS from the start)\n"
        "  --noise RATE         after each reply line, with chance RATE (0 to 1), send a\n"
        "                       burst of random bytes ended by CR LF\n"
        "  --seed N             seed of the noise (default 1)\n"
        "  --replug-after MS    MS milliseconds after the start, close the pseudo-terminal\n"
        "                       and open a new one, as an adapter unplugged and plugged\n"
        "                       back; the --link symlink moves to it and its path is\n"
        "                       printed as a new line\n"
        "  --unplugged-for MS   how long the line stays away (default 1000)\n"
        "  --help               this text\n"
        "  --version            print the version and exit\n"
        "\n"
        "SIGUSR1 toggles silence. SIGUSR2 unplugs the line and plugs it back\n"
        "after --unplugged-for MS (with --listen: stops listening for that long).\n"
        "SIGRTMIN plays the --front-panel steps again, timed from the signal.\n"
        "SIGINT or SIGTERM ends the emulator.\n");
}
