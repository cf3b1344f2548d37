#pragma once

#include "Commands.h"

#include <QString>
#include <QStringList>

// One of the tool's commands.
struct CommandEntry {
    const char* name;
    const char* synopsis;
    PortWork (*prepare)(const Invocation&); // null: runs without a port
};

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
// nothing; the command's own arguments are left to its prepare function.
CommandLine readCommandLine(const QStringList& arguments);
