// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Errors.h"

// The tool's exit statuses. With several ports the highest one counts.
namespace ExitStatus {
enum : int {
    Done = 0,
    NotConfirmed = 1, // the device did not confirm every value
    Usage = 2,        // bad options, arguments or input file
    PortError = 3,    // a port cannot be opened
    NoDevice = 4,     // no device answered within the time-out
    DeviceGone = 5,   // the line hung up while the command ran
    Interrupted = 6,  // SIGINT or SIGTERM ended the command
    StandBy = 7,      // the unit is in stand-by and ignored a value
    ReadOnly = 8,     // the orbexd service refused a write: a monitor's line
};
} // namespace ExitStatus

// Bad options, arguments or input: exit status 2 before any port is opened.
class UsageError : public Exception {
    using Exception::Exception;
};

// Input that cannot be used (a bad profile, standard input closed): the same
// status, without pointing at the options.
class InputError : public UsageError {
    using UsageError::UsageError;
};
