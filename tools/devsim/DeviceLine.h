// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// The emulated device's end of the line to the host: a pseudo-terminal or a
// TCP port that one client at a time connects to.
class DeviceLine {
public:
    virtual ~DeviceLine() = default;

    // The descriptor the host's bytes come in on and the replies go out on;
    // -1 while no host is there.
    virtual int fd() const = 0;
    // Another descriptor to wait on, -1 for none; when it is readable,
    // acceptHost() runs. True when a new host came.
    virtual int listenFd() const { return -1; }
    virtual bool acceptHost() { return false; }
    // The host's end closed or failed: true when the line let the host go
    // (a network client), false when it stays (a pseudo-terminal).
    virtual bool dropHost() { return false; }

    // Away as an unplugged adapter or a stopped server, then back.
    virtual void unplug() = 0;
    virtual bool plugIn(QString& error) = 0;
    // What the program opens: the slave path or the tcp:// name.
    virtual QString name() const = 0;
};
