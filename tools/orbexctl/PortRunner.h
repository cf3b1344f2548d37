// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Commands.h"

// Runs a command's work on every port at once, side by side in one event
// loop, and returns the highest exit status of all ports. For work that goes
// on until a signal, SIGINT and SIGTERM end it on every port with status 0;
// other work they interrupt, and a line that hangs up ends it on its port.
// Throws UsageError, before any port opens, when two names stand for one
// device.
int runOnPorts(const QStringList& ports, const Invocation& invocation, const PortWork& work);
