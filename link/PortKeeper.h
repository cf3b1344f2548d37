// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "PortResolver.h"
#include "SerialDevices.h"

#include <QSet>
#include <QString>

class TComPort;

// Keeps the chosen port connected, as serial tools do with "automatic
// reconnect": when the port is absent when chosen, cannot be opened, or its
// line goes away (adapter unplugged, device switched off with its adapter),
// each later retry() reopens it once its path exists again. retry() is
// called when the device's folder changes and from a timer that runs anyway,
// so waiting costs nothing.
//
// Port names resolve through the map handed in (setMap when it changes). A
// tty the kernel's console is on is opened only when the user chose it in
// this run: a port restored from the settings or given by default is not.
class PortKeeper {
public:
    enum class State { NoPort, Open, Waiting };
    enum class Choice { Restored, ByUser };

    explicit PortKeeper(TComPort& port, PortResolver resolver = PortResolver(),
                        ConsoleTtys consoles = ConsoleTtys())
        : m_port(port), m_resolver(std::move(resolver)), m_consoles(std::move(consoles)) {}

    // Closes the port, then opens the named one (empty: none). False when the
    // open failed; the keeper then waits for the port.
    bool choose(const QString& name, Choice choice = Choice::Restored);
    // Reopens a chosen port that is away, once its path is there. True when
    // it opened now.
    bool retry();
    // Lets go of a line that went away at once, so that a replugged adapter
    // can take its old name again.
    void releaseGoneLine();
    // A new map: the chosen name may now stand for another device, which is
    // then opened instead. True when the path changed.
    bool setMap(const PortMap& map);

    const PortResolver& resolver() const { return m_resolver; }
    State state() const;
    // A network line's connection attempt runs (the state is Waiting).
    bool connecting() const;
    QString name() const { return m_name; }
    QString path() const { return m_path; }
    // Why the port is away: the open error's message and what helps, or that
    // the line went away. Looks for the holder of a busy port: call it to
    // show the answer only.
    QString problem() const;
    // The errno value of the failed open the keeper waits after; 0 when it
    // does not wait, or waits because the line went away.
    int openErrorCode() const;
    // A network server refused the line: another client holds it there. As
    // a busy serial port, the port cannot be opened until that one lets go.
    bool inUseAtServer() const;
    // The same in a few words: "no permission", "in use by PID 1234
    // (ModemManager)", "not present"; empty when there is nothing to name.
    QString problemInBrief() const;
    // What the orbexd service says of the unit behind an open line; empty
    // while the unit is connected and on other lines.
    QString unitProblem() const;
    // For the user: the device path and what the program does about it.
    QString stateText() const;

private:
    bool open();
    bool heldBack() const; // a console the user did not choose

    TComPort& m_port;
    PortResolver m_resolver;
    ConsoleTtys m_consoles;
    QString m_name;
    QString m_path;
    QString m_openError; // of the last failed open
    int m_openErrno = 0;
    QSet<QString> m_chosenConsoles; // paths of consoles chosen by the user in this run
};
