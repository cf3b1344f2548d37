#pragma once

// What every fuzz target shares: the Qt application object some readers need,
// quiet error reporting, and property checks that stop the run with a crash
// libFuzzer records.
#include "Errors.h"

#include <QCoreApplication>
#include <QFile>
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

// Builds the application object once. It gets no arguments of its own, so
// that it never reads the fuzzer's flags as its own.
template <class Application> void startApplication() {
    static int argc = 1;
    static char name[] = "fuzz";
    static char* argv[] = {name, nullptr};
    static Application application(argc, argv);
    quietReports();
}

// Writes the bytes to a file of this name in the run's own temporary folder
// (removed at exit) and returns its path.
inline QString scratchFile(const QString& name, const QByteArray& bytes) {
    static QTemporaryDir folder;
    require(folder.isValid(), "a temporary folder");
    const QString path = folder.filePath(name);
    QFile file(path);
    require(file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
                file.write(bytes) == bytes.size(),
            "the fuzz input can be written");
    return path;
}

} // namespace FuzzSupport
