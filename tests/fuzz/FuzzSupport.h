// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What every fuzz target shares: the Qt application object some readers need,
// quiet error reporting, and property checks that stop the run with a crash
// libFuzzer records.
#include "Errors.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>

namespace FuzzSupport {

// A failed property is a finding like a crash: say which and abort.
inline void require(bool holds, const char* property) {
    if (holds)
        return;
    std::fprintf(stderr, "fuzz property failed: %s\n", property);
    std::abort();
}

// Errors reported from handlers and Qt's warnings are expected on bad input;
// printing them for every input would only slow the run down.
inline void quietReports() {
    ErrorReport::setHandler([](const QString&) {});
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
        if (type == QtFatalMsg) {
            std::fprintf(stderr, "%s\n", qPrintable(text));
            std::abort();
        }
    });
}

// The run's own temporary folder (removed at exit), in memory where there is
// /dev/shm: files written on disk for every input make a run crawl.
inline const QTemporaryDir& scratchFolder() {
    static const QTemporaryDir folder((QFileInfo(QStringLiteral("/dev/shm")).isWritable()
                                           ? QStringLiteral("/dev/shm")
                                           : QDir::tempPath()) +
                                      QStringLiteral("/orbex-fuzz-XXXXXX"));
    require(folder.isValid(), "a temporary folder");
    return folder;
}

// Builds the application object once. It gets no arguments of its own, so
// that it never reads the fuzzer's flags as its own. Its configuration folder
// is an empty one in the scratch folder: the user's files (the port map the
// driver reads at its start) neither steer nor slow the run.
template <class Application> void startApplication() {
    const QString config = scratchFolder().filePath(QStringLiteral("config"));
    require(QDir().mkpath(config), "a configuration folder");
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config));
    static int argc = 1;
    static char name[] = "fuzz";
    static char* argv[] = {name, nullptr};
    static Application application(argc, argv);
    quietReports();
}

// Writes the bytes to a file of this name in the scratch folder and returns
// its path.
inline QString scratchFile(const QString& name, const QByteArray& bytes) {
    const QString path = scratchFolder().filePath(name);
    QFile file(path);
    require(file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
                file.write(bytes) == bytes.size(),
            "the fuzz input can be written");
    return path;
}

} // namespace FuzzSupport
