// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "DeviceLine.h"

#include <QString>

// The pseudo-terminal that the emulator answers on. The master side is the
// device's end of the line; the program opens the slave path as its port.
// One slave descriptor stays open here, so the program may close and reopen
// the port without the line hanging up.
class PseudoTerminal : public DeviceLine {
public:
    PseudoTerminal() = default;
    ~PseudoTerminal() override;
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;

    // Creates the pair, raw 8N1 at 9600; false with `error` set on failure.
    bool open(QString& error);
    // Places a symlink to the slave at `path`. An existing symlink there is
    // replaced; anything else is left alone and refused.
    bool placeLink(const QString& path, QString& error);
    // Removes the symlink if it still points at this slave.
    void removeLink();
    // Closes both ends and removes the symlink: the program's side hangs up.
    void unplug() override;
    // A new pair after unplug(), with the symlink moved to it.
    bool plugIn(QString& error) override;

    int fd() const override { return m_master; }
    QString name() const override { return m_slavePath; }

private:
    int m_master = -1;
    int m_slave = -1;
    QString m_slavePath;
    QString m_linkPath;
    QString m_unpluggedLink; // where the symlink goes back at plugIn
};
