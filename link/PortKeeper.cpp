// SPDX-License-Identifier: GPL-3.0-or-later
#include "PortKeeper.h"

#include "ComPort.h"
#include "Errors.h"
#include "NetworkLine.h"
#include "PortDiagnosis.h"
#include "PortProblem.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace {
QString tr(const char* text) {
    return QCoreApplication::translate("PortKeeper", text);
}
} // namespace

// Closes first so the old line is let go even when the new name is empty, and clears the last open
// error so a failure of the previous port is not shown for this one. Only a user's choice of a
// non-empty name adds its resolved path to m_chosenConsoles, which heldBack() consults; an empty
// name returns true and leaves the state NoPort.
bool PortKeeper::choose(const QString& name, Choice choice) {
    m_port.Close();
    m_name = name;
    m_path = m_resolver.path(name);
    m_openError.clear();
    m_openErrno = 0;
    m_port.setPort(name);
    if (choice == Choice::ByUser && !name.isEmpty())
        m_chosenConsoles.insert(m_path);
    return name.isEmpty() || open();
}

// Makes no attempt while nothing is chosen, while the line is ready, or while a network connection
// attempt still runs, so a timer tick cannot cut a pending connect short.
bool PortKeeper::retry() {
    if (m_name.isEmpty() || state() == State::Open || m_port.connecting())
        return false;
    m_port.Close(); // a line that went away: let go of it
    // Resolved again because the map or $ORBEX_COMN may now give the name another path.
    m_path = m_resolver.path(m_name);
    // Only a path that is there again is worth an open; a network line is
    // only known to be there once connected.
    if (!NetworkLine::isNetworkName(m_path) && !QFileInfo::exists(m_path))
        return false;
    return open();
}

void PortKeeper::releaseGoneLine() {
    if (m_port.lineGone())
        m_port.Close();
}

// Reopens only when the chosen name now resolves to another path; the open's own result is not
// returned, so the caller reads state() to learn whether it worked.
bool PortKeeper::setMap(const PortMap& map) {
    m_resolver.setMap(map);
    if (m_name.isEmpty() || m_resolver.path(m_name) == m_path)
        return false;
    m_port.Close();
    m_path = m_resolver.path(m_name);
    m_openError.clear();
    m_openErrno = 0;
    open();
    return true;
}

// m_chosenConsoles holds resolved paths, so a console chosen by the user stays allowed under
// whichever name later resolves to it.
bool PortKeeper::heldBack() const {
    return !m_chosenConsoles.contains(m_path) && m_consoles.holds(m_path);
}

// Resolves and sets the port again so that calls from retry() and setMap() use the current path.
bool PortKeeper::open() {
    m_path = m_resolver.path(m_name);
    m_port.setPort(m_name);
    if (heldBack()) {
        m_openError = tr("%1 is the system console: the kernel writes its messages there. The "
                         "program opens it only when you choose %2 in the COM menu.")
                          .arg(m_path, m_name);
        // Errno 0 keeps openFailureHint from adding a hint to the console message in problem().
        m_openErrno = 0;
        return false;
    }
    try {
        m_port.OpenPath(m_path);
    } catch (const EComError& e) {
        m_openError = e.message();
        // The errno is taken from the port, not from the exception, and kept for the hint and for
        // stateText's absence test.
        m_openErrno = m_port.openErrorCode();
        return false;
    }
    m_openError.clear();
    m_openErrno = 0;
    return true;
}

// A chosen name whose open failed, whose line went away or whose network connect is pending all
// count as Waiting.
PortKeeper::State PortKeeper::state() const {
    if (m_name.isEmpty())
        return State::NoPort;
    return m_port.lineReady() ? State::Open : State::Waiting;
}

bool PortKeeper::connecting() const {
    return !m_name.isEmpty() && m_port.connecting();
}

// Reasons are tried in order: the open error (with its hint after a '\r' that stateText turns into
// a line break), the line's own problem, a pending connect; failing all of these, the line is
// taken to have gone away.
QString PortKeeper::problem() const {
    if (state() != State::Waiting)
        return {};
    if (!m_openError.isEmpty()) {
        const QString hint = openFailureHint(m_path, m_openErrno);
        return hint.isEmpty() ? m_openError : m_openError + QLatin1Char('\r') + hint;
    }
    if (!m_port.lineProblem().isEmpty())
        return m_port.lineProblem();
    if (m_port.connecting())
        return tr("Connecting.");
    return tr("The line went away: the adapter was unplugged or the device switched off.");
}

// Reads the port's code rather than m_openErrno; with no open error, as after a gone line, the
// result is 0.
int PortKeeper::openErrorCode() const {
    return state() == State::Waiting && !m_openError.isEmpty() ? m_port.openErrorCode() : 0;
}

bool PortKeeper::inUseAtServer() const {
    return state() == State::Waiting && m_port.lineInUseAtServer();
}

QString PortKeeper::problemInBrief() const {
    // A server's refusal has no errno, so it is checked before the errno classes.
    if (inUseAtServer())
        return tr("in use at the server");
    return portProblemInBrief(m_path, openErrorCode());
}

QString PortKeeper::unitProblem() const {
    return state() == State::Open ? m_port.unitProblem() : QString();
}

QString PortKeeper::stateText() const {
    switch (state()) {
    case State::NoPort:
        return tr("No port chosen.");
    case State::Open: {
        const QString unit = unitProblem();
        return tr("%1 is %2.").arg(m_name, m_path) +
               (unit.isEmpty() ? QString() : QLatin1Char('\n') + unit);
    }
    case State::Waiting:
        break;
    }
    // Only an absent port comes by itself; access and a busy port need the user.
    const bool absent =
        m_openError.isEmpty() ? !QFileInfo::exists(m_path) : isAbsenceError(m_openErrno);
    const QString text =
        absent ? tr("%1 is %2. Waiting for the port; the program connects by itself as soon as "
                    "it is there.")
               : tr("%1 is %2. Waiting for the port.");
    return text.arg(m_name, m_path) + QLatin1Char('\n') +
           QString(problem()).replace(QLatin1Char('\r'), QLatin1Char('\n'));
}
