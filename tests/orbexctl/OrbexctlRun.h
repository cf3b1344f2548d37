// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "DevsimProcess.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>
#include <memory>

// orbexctl as a child process, run to its end, without a display.
struct OrbexctlRun {
    // Stays -1 when the child was killed for running too long, or when it did not exit normally.
    int status = -1;
    QString out;
    QString err;
    qint64 elapsedMs = 0;

    // Splits stdout into lines, dropping empty ones, including the one after the final newline.
    QStringList outLines() const { return out.split(QLatin1Char('\n'), Qt::SkipEmptyParts); }
};

// orbexctl is looked for in the same folder as the emulator's executable.
inline QString orbexctlProgram() {
    return QDir(QFileInfo(DevsimProcess::program()).path()).filePath(QStringLiteral("orbexctl"));
}

// Removes the display variables, so orbexctl runs as it would with no graphical session.
inline void startOrbexctl(QProcess& process, const QStringList& arguments) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QString::fromLatin1(name));
    process.setProcessEnvironment(env);
    process.start(orbexctlProgram(), arguments);
}

// Waits up to limitMs, 60 s by default. On a time-out the child is killed and reaped, the test is
// marked failed, and the result comes back with status -1 and empty output.
inline OrbexctlRun runOrbexctl(const QStringList& arguments, int limitMs = 60000) {
    QProcess process;
    QElapsedTimer clock;
    clock.start();
    startOrbexctl(process, arguments);
    OrbexctlRun run;
    if (!process.waitForFinished(limitMs)) {
        process.kill();
        process.waitForFinished();
        ADD_FAILURE() << "orbexctl did not end: " << arguments.join(' ').toStdString();
        return run;
    }
    run.elapsedMs = clock.elapsed();
    run.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = QString::fromLocal8Bit(process.readAllStandardOutput());
    run.err = QString::fromLocal8Bit(process.readAllStandardError());
    return run;
}

// A started emulator; the test fails when it cannot start.
inline std::unique_ptr<DevsimProcess> startDevsim(const QStringList& arguments = {}) {
    // EXPECT rather than ASSERT: a failed start is recorded, but the emulator is still returned to
    // the caller.
    auto devsim = std::make_unique<DevsimProcess>(arguments);
    EXPECT_TRUE(devsim->start());
    return devsim;
}
