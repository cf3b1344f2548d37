#pragma once

#include <QString>

class TComPort;

// Keeps the chosen port connected, as serial tools do with "automatic
// reconnect": when the port is absent when chosen, cannot be opened, or its
// line goes away (adapter unplugged, device switched off with its adapter),
// each later retry() reopens it once its path exists again. retry() is
// called from a timer that runs anyway, so waiting costs nothing.
class PortKeeper {
public:
    enum class State { NoPort, Open, Waiting };

    explicit PortKeeper(TComPort& port) : m_port(port) {}

    // Closes the port, then opens the named one (empty: none). False when the
    // open failed; the keeper then waits for the port.
    bool choose(const QString& name);
    // Reopens a chosen port that is away, once its path is there. True when
    // it opened now.
    bool retry();

    State state() const;
    // A network line's connection attempt runs (the state is Waiting).
    bool connecting() const;
    QString name() const { return m_name; }
    QString path() const { return m_path; }
    // Why the port is away: the open error's message, or that the line went away.
    QString problem() const;
    // The errno value of the failed open the keeper waits after; 0 when it
    // does not wait, or waits because the line went away.
    int openErrorCode() const;
    // The same in a few words: "no permission", "in use by PID 1234
    // (ModemManager)", "not present"; empty when there is nothing to name.
    QString problemInBrief() const;
    // For the user: the device path and what the program does about it.
    QString stateText() const;

private:
    bool open();

    TComPort& m_port;
    QString m_name;
    QString m_path;
    QString m_openError; // of the last failed open
};
