#include "PortKeeper.h"

#include "ComPort.h"
#include "Errors.h"
#include "NetworkLine.h"
#include "PortProblem.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace {
QString tr(const char* text) {
    return QCoreApplication::translate("PortKeeper", text);
}
} // namespace

bool PortKeeper::choose(const QString& name) {
    m_port.Close();
    m_name = name;
    m_path.clear();
    m_openError.clear();
    m_port.setPort(name);
    return name.isEmpty() || open();
}

bool PortKeeper::retry() {
    if (m_name.isEmpty() || state() == State::Open || m_port.connecting())
        return false;
    m_port.Close(); // a line that went away: let go of it
    // Only a path that is there again is worth an open; a network line is
    // only known to be there once connected.
    const QString path = TComPort::resolvePortName(m_name);
    if (!NetworkLine::isNetworkName(path) && !QFileInfo::exists(path))
        return false;
    return open();
}

bool PortKeeper::open() {
    m_path = TComPort::resolvePortName(m_name);
    m_port.setPort(m_name);
    try {
        m_port.Open();
    } catch (const EComError& e) {
        m_openError = e.message();
        return false;
    }
    m_openError.clear();
    return true;
}

PortKeeper::State PortKeeper::state() const {
    if (m_name.isEmpty())
        return State::NoPort;
    return m_port.lineReady() ? State::Open : State::Waiting;
}

bool PortKeeper::connecting() const {
    return !m_name.isEmpty() && m_port.connecting();
}

QString PortKeeper::problem() const {
    if (state() != State::Waiting)
        return {};
    if (!m_openError.isEmpty())
        return m_openError;
    if (!m_port.lineProblem().isEmpty())
        return m_port.lineProblem();
    if (m_port.connecting())
        return tr("Connecting.");
    return tr("The line went away: the adapter was unplugged or the device switched off.");
}

int PortKeeper::openErrorCode() const {
    return state() == State::Waiting && !m_openError.isEmpty() ? m_port.openErrorCode() : 0;
}

QString PortKeeper::problemInBrief() const {
    return portProblemText(m_path, openErrorCode());
}

QString PortKeeper::stateText() const {
    switch (state()) {
    case State::NoPort:
        return tr("No port chosen.");
    case State::Open:
        return tr("%1 is %2.").arg(m_name, m_path);
    case State::Waiting:
        break;
    }
    QString text = tr("%1 is %2. Waiting for the port; the program connects by itself as soon as "
                      "it is there.")
                       .arg(m_name, m_path);
    return text + QLatin1Char('\n') +
           QString(problem()).replace(QLatin1Char('\r'), QLatin1Char('\n'));
}
