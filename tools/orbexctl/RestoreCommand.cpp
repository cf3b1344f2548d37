// SPDX-License-Identifier: GPL-3.0-or-later
// restore: sends a profile's adjustments that differ from the device's.
#include "Commands.h"
#include "DeviceSession.h"
#include "ErrorOutput.h"
#include "ExitStatus.h"
#include "SettingTexts.h"
#include "TextFile.h"
#include "ValueWriter.h"

#include <unistd.h>

namespace {

QString shownName(const QString& path) {
    return path == QLatin1String("-") ? QStringLiteral("standard input") : path;
}

// "-" reads standard input. Either way a read neither waits on a FIFO nor
// takes more than TextFile::MaxBytes.
std::vector<Profile::Setting> readProfile(const QString& path, bool inputClosed) {
    const bool standardInput = path == QLatin1String("-");
    const QString shown = shownName(path);
    if (standardInput && inputClosed)
        throw InputError(QStringLiteral("standard input is closed"));
    const TextFile::Contents contents =
        standardInput ? TextFile::readDescriptor(STDIN_FILENO) : TextFile::read(path);
    if (!contents.ok())
        throw InputError(QStringLiteral("%1: %2").arg(shown, contents.error));
    if (contents.truncated)
        throw InputError(QStringLiteral("%1: %2").arg(shown, TextFile::tooLarge()));
    try {
        return Profile::read(contents.bytes);
    } catch (const Profile::ProfileError& e) {
        throw InputError(QStringLiteral("%1: %2").arg(shown, e.message()));
    }
}

// "hPos=140 (device: 128)" for a script, then the change as the window
// shows it behind a "#": "  # H. Pos: 0 → 12", "; on air" where it changes
// what goes on air.
QString dryRunLine(const Profile::Change& c) {
    QString line = QStringLiteral("%1=%2 (device: %3)  # %4")
                       .arg(CommandTable::propertyName(c.index))
                       .arg(c.fileValue)
                       .arg(c.deviceValue)
                       .arg(SettingTexts::changeLine(c.index, c.deviceValue, c.fileValue));
    if (SettingTexts::onAir(c.index))
        line += QStringLiteral("; on air");
    return line;
}

} // namespace

PortWork prepareRestore(const Invocation& invocation) {
    if (invocation.arguments.size() != 1)
        throw UsageError(QStringLiteral("restore needs one profile file (- for standard input)"));
    // The whole file is read and checked before any port opens: a bad line
    // sends nothing at all.
    const QString path = invocation.arguments.first();
    const std::vector<Profile::Setting> settings = readProfile(path, invocation.inputClosed);
    const QString shown = shownName(path);
    if (settings.empty()) {
        printErrorLine(QStringLiteral("%1: nothing to restore").arg(shown));
        return {};
    }
    const bool dryRun = invocation.dryRun;
    return {[settings, dryRun, shown](DeviceSession& session) {
        const Profile::Plan plan = Profile::plan(settings, session.values());
        for (const QString& note : plan.notes)
            session.printError(shown + QStringLiteral(": ") + note);
        std::vector<ValueWriter::Value> values;
        for (const Profile::Change& c : plan.changes) {
            if (dryRun)
                session.print(dryRunLine(c));
            values.push_back({c.index, c.fileValue});
        }
        if (dryRun || values.empty()) {
            session.finish(ExitStatus::Done);
            return;
        }
        (new ValueWriter(session, values))->start();
    }};
}
