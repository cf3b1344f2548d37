// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Commands.h"

#include <QString>
#include <QStringList>

// One of the tool's commands.
struct CommandEntry {
    const char* name;
    const char* synopsis;
    PortWork (*prepare)(const Invocation&); // null: runs without a port
    const char* options;                    // the long options it takes, space-separated
};

// Whether the command takes the long option `name` (without dashes).
bool takesOption(const CommandEntry& command, const QString& name);

// The command line read: what to do, and with what.
struct CommandLine {
    enum class Action { Run, Help, Version, Usage };
    Action action = Action::Usage;
    QString text;                          // Help: the help text; Usage: what is wrong
    const CommandEntry* command = nullptr; // Run
    Invocation invocation;                 // Run
    QStringList ports;                     // Run: at least one, each once
};

// Reads the arguments, the program's name first. Opens nothing and prints
// nothing; the command's own arguments are left to its prepare function. An
// option that the command does not take is refused, naming the command.
CommandLine readCommandLine(const QStringList& arguments);
