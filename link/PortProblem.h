// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// Why a port did not open, sorted by what the user can do about it.
enum class PortProblem {
    None,       // it opened
    Permission, // join the device's group
    Busy,       // end the program that holds it
    Missing,    // plug the adapter in, switch the device on
    Other,
};

// The problem behind the errno value of a failed open (0: none).
PortProblem portProblem(int error);

// The problem in a few words, for a menu: "no permission", "in use by PID
// 1234 (ModemManager)", "not present"; empty for none and for other errors.
QString portProblemInBrief(const QString& devicePath, int error);
