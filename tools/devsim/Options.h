// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

// One change made on the unit's front panel: this long after the start (or
// after the step before), the setting takes the value and the unit reports it.
struct FrontPanelStep {
    qint64 afterMs;
    int index;
    quint32 value;
};

// The emulator's command line.
struct Options {
    quint32 deviceType = 64;
    QString linkPath;             // symlink to the slave side; empty for none
    QString listen;               // HOST:PORT to serve on instead of a pseudo-terminal
    bool pace = false;            // send at the 9600-baud character time
    qint64 paceMs = -1;           // send one byte every this many ms; -1: not so
    qint64 silentAfterMs = -1;    // fall silent this long after the start; -1: never
    qint64 silentForMs = -1;      // and come back after this long; -1: stay silent
    double noiseRate = 0;         // chance of a noise burst after each reply line
    quint32 seed = 1;             // for the noise
    qint64 replugAfterMs = -1;    // unplug and plug back this long after the start; -1: never
    qint64 unpluggedForMs = 1000; // how long the line stays away when unplugged
    std::vector<FrontPanelStep> frontPanel; // played after the start and on SIGRTMIN
    bool help = false;
    bool version = false;

    // Reads the arguments (without the program name). On an error returns
    // nothing and puts the reason in `error`.
    static std::optional<Options> parse(const QStringList& arguments, QString& error);
    static QString usage();
};
