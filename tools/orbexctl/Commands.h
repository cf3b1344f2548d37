// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QStringList>
#include <functional>

class DeviceSession;

// What the command line asked for, options read.
struct Invocation {
    QStringList arguments; // the command's own arguments
    int timeoutMs = 3000;
    bool json = false;
    bool raw = false;
    bool dryRun = false;
    bool force = false;       // set, send: send the commands and debug values too
    bool inputClosed = false; // standard input was closed when the tool started
    QString outputDir;        // dump: one file per port in this folder
};

// A command's work on one port.
struct PortWork {
    // Runs once the device has reported every parameter; ends with
    // session.finish(status). None: there is nothing to do, and no port opens.
    std::function<void(DeviceSession& session)> run;
    // Runs as soon as the port is open instead, without waiting for a device.
    bool withoutDevice = false;
    // Goes on until SIGINT or SIGTERM, which end it with status 0.
    bool untilSignal = false;
};

// Each command reads its arguments (throwing UsageError for bad ones) before
// any port is opened, and returns its work on each port.
PortWork prepareInfo(const Invocation& invocation);
PortWork prepareGet(const Invocation& invocation);
PortWork prepareSet(const Invocation& invocation);
PortWork prepareDump(const Invocation& invocation);
PortWork prepareRestore(const Invocation& invocation);
PortWork prepareWatch(const Invocation& invocation);
PortWork prepareSend(const Invocation& invocation);

// list works without a port; returns the exit status.
int runList(const Invocation& invocation);
