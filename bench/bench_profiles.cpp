// SPDX-License-Identifier: GPL-3.0-or-later
// How long orbexctl takes to dump a device and to restore a full profile
// onto one, against the emulator paced at the real line speed, each as a
// multiple of the time the 9600-baud line needs for the same bytes.
//
// The line time counts the bytes of both directions one after the other: a
// device answers a request only once it has arrived, so the line cannot do
// better. Each run is a whole orbexctl process, start-up included.
#include "DevsimProcess.h"
#include "ParameterSettings.h"
#include "Profile.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <optional>

namespace {

constexpr double CharacterSeconds = 10.0 / 9600;
constexpr quint32 DeviceType = 65;

QString orbexctl() {
    return QDir(QFileInfo(DevsimProcess::program()).path()).filePath(QStringLiteral("orbexctl"));
}

// Runs orbexctl to its end; its standard output, nothing on failure.
std::optional<QByteArray> run(const QStringList& arguments) {
    QProcess process;
    process.start(orbexctl(), arguments);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0)
        return std::nullopt;
    return process.readAllStandardOutput();
}

qint64 replyBytes(int index, quint32 value) {
    return CommandTable::replyKey(index).size() + QByteArray::number(value).size() + 2;
}

// The device's full report: "?" and its answer, "#" and every parameter.
qint64 reportBytes(const Profile::Values& values) {
    qint64 bytes = 1 + replyBytes(CommandTable::DeviceTypeIndex, DeviceType) + 1;
    for (int i = 0; i < CommandTable::ParameterCount; ++i)
        bytes += replyBytes(i, values[static_cast<std::size_t>(i)]);
    return bytes;
}

// Every value of a dump, comments included.
Profile::Values dumpedValues(const QByteArray& dump) {
    Profile::Values values{};
    for (const QByteArray& line : dump.split('\n')) {
        const QList<QByteArray> parts = (line.startsWith("# ") ? line.mid(2) : line).split('=');
        const int index = CommandTable::findParameter(QString::fromUtf8(parts[0]));
        if (index >= 0 && parts.size() == 2)
            values[static_cast<std::size_t>(index)] = parts[1].toUInt();
    }
    return values;
}

// A device's values after a change of every restored setting.
Profile::Values changedValues(Profile::Values values) {
    for (int i = 0; i < CommandTable::ParameterCount; ++i)
        if (ParameterSettings::restoredOn(i, DeviceType))
            values[static_cast<std::size_t>(i)] = ParameterSettings::maximum(i) == 1 ? 1 : 2;
    return values;
}

void report(benchmark::State& state, const QElapsedTimer& clock, qint64 bytesPerRun) {
    const double seconds = double(clock.nsecsElapsed()) / 1e9 / double(state.iterations());
    state.counters["line_s"] = double(bytesPerRun) * CharacterSeconds;
    state.counters["x_line_time"] = seconds / (double(bytesPerRun) * CharacterSeconds);
}

void PacedDump(benchmark::State& state) {
    DevsimProcess devsim({"--pace", "--type", QString::number(DeviceType)});
    if (!devsim.start()) {
        state.SkipWithError("orbex-devsim did not start");
        return;
    }
    Profile::Values values{};
    QElapsedTimer clock;
    clock.start();
    for (auto _ : state) {
        const std::optional<QByteArray> dump = run({"--port", devsim.slavePath(), "dump"});
        if (!dump) {
            state.SkipWithError("dump failed");
            return;
        }
        values = dumpedValues(*dump);
    }
    report(state, clock, reportBytes(values));
}
BENCHMARK(PacedDump)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

void PacedRestore(benchmark::State& state) {
    DevsimProcess devsim({"--pace", "--type", QString::number(DeviceType)});
    QTemporaryDir dir;
    if (!devsim.start()) {
        state.SkipWithError("orbex-devsim did not start");
        return;
    }
    const std::optional<QByteArray> dump = run({"--port", devsim.slavePath(), "dump"});
    if (!dump) {
        state.SkipWithError("dump failed");
        return;
    }
    const Profile::Values before = dumpedValues(*dump);
    // Two profiles that differ in every restored setting, restored in turn.
    const Profile::Values after = changedValues(before);
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const QString paths[2] = {dir.filePath("after.profile"), dir.filePath("before.profile")};
    const Profile::Values* contents[2] = {&after, &before};
    for (int i = 0; i < 2; ++i) {
        QFile file(paths[i]);
        if (!file.open(QIODevice::WriteOnly) || file.write(Profile::write(*contents[i], now)) < 0) {
            state.SkipWithError("cannot write a profile");
            return;
        }
    }
    qint64 bytes = 0;
    QElapsedTimer clock;
    clock.start();
    int turn = 0;
    for (auto _ : state) {
        const Profile::Values& from = turn == 0 ? before : after;
        const Profile::Values& to = turn == 0 ? after : before;
        bytes += reportBytes(from);
        for (int i = 0; i < CommandTable::ParameterCount; ++i) {
            const auto at = static_cast<std::size_t>(i);
            if (ParameterSettings::restoredOn(i, DeviceType) && from[at] != to[at])
                bytes += QByteArray::number(to[at]).size() + CommandTable::commandCode(i).size() +
                         replyBytes(i, to[at]);
        }
        if (!run({"--port", devsim.slavePath(), "restore", paths[turn]})) {
            state.SkipWithError("restore failed");
            return;
        }
        turn = 1 - turn;
    }
    report(state, clock, bytes / state.iterations());
}
BENCHMARK(PacedRestore)->Unit(benchmark::kMillisecond)->Iterations(6)->UseRealTime();

} // namespace
