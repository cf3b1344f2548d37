// SPDX-License-Identifier: GPL-3.0-or-later
#include "ServiceLine.h"

#include <QCoreApplication>
#include <cerrno>
#include <cstring>

namespace ServiceLine {

namespace {

// The "ServiceLine" context matches the QT_TRANSLATE_NOOP marks in meaning, so the state texts
// there find their translations.
QString tr(const char* text) {
    return QCoreApplication::translate("ServiceLine", text);
}

QString unitOf(const net::ServiceAddress& address) {
    return QString::fromStdString(address.unit);
}

QString restartHint() {
    return tr("The service was stopped or restarted; the program connects again by itself.");
}

// A missing socket or refused connect reads as no service running; EACCES or EPERM as a
// permissions problem; any other error shows the system's text with a general hint.
NetworkLine::FailureText socketFailure(const QString& socket, int error) {
    const QString system = QString::fromLocal8Bit(std::strerror(error));
    if (error == ENOENT || error == ECONNREFUSED)
        return {tr("No orbexd service at %1 (%2)").arg(socket, system),
                tr("Start the service (systemctl --user start orbexd for your own, systemctl "
                   "start orbexd for the system's), or name its socket in ORBEXD_SOCKET.")};
    if (error == EACCES || error == EPERM)
        return {tr("No permission for the orbexd socket %1").arg(socket),
                tr("The system's service lets in the members of its group: ask for membership, "
                   "then log in again.")};
    return {tr("%1: %2").arg(socket, system), tr("Check that the orbexd service runs.")};
}

// Only the two known reasons get a hint; any other reason returns its text with an empty hint.
NetworkLine::FailureText refusalText(const QString& unit, const QString& reason) {
    const QString text = tr("The orbexd service refused unit %1: %2").arg(unit, reason);
    if (reason == QLatin1String("no such unit"))
        return {text, tr("Check the unit's name against the [unit NAME] sections of the "
                         "service's configuration.")};
    if (reason == QLatin1String("too many clients"))
        return {text, tr("The unit has as many clients as the service lets in (max-clients): "
                         "close one of them, or raise the bound.")};
    return {text, {}};
}

} // namespace

bool isServiceName(const QString& name) {
    return net::isServiceName(name.toStdString());
}

// True only when parsing fails and the fault is RemoteHost; a valid name or any other fault gives
// false.
bool namesRemoteHost(const QString& name) {
    net::ServiceNameFault fault = net::ServiceNameFault::None;
    return !net::parseServiceName(name.toStdString(), &fault) &&
           fault == net::ServiceNameFault::RemoteHost;
}

// An empty string means the name parses. Otherwise the message and its hint are joined by a CR.
QString nameProblem(const QString& name) {
    if (net::parseServiceName(name.toStdString()))
        return {};
    const QString shown = NetworkLine::nameInMessage(name);
    if (namesRemoteHost(name))
        return tr("\"%1\" names an orbexd service on another machine: its TCP face is for this "
                  "machine only (127.0.0.1, [::1], localhost).")
                   .arg(shown) +
               QLatin1Char('\r') +
               tr("Reach a remote service through ssh: ssh -L 7412:127.0.0.1:7412 HOST, then "
                  "orbexd://127.0.0.1:7412/UNIT.");
    return tr("\"%1\" is not an orbexd port name.").arg(shown) + QLatin1Char('\r') +
           tr("Write orbexd:UNIT, orbexd:UNIT?monitor or orbexd://127.0.0.1:PORT/UNIT: UNIT "
              "letters, digits and -, 1 to 32 characters.");
}

// An empty string marks a name that is no orbexd service name.
QString description(const QString& name) {
    const auto address = net::parseServiceName(name.toStdString());
    if (!address)
        return {};
    return address->monitor ? tr("%1 (orbexd, monitor)").arg(unitOf(*address))
                            : tr("%1 (orbexd)").arg(unitOf(*address));
}

// Unix-socket failures are worded here. For the TCP face, SystemError and TimedOut fall through to
// NetworkLine::failureText, and so does any failure not listed.
NetworkLine::FailureText failureText(const net::ServiceAddress& address,
                                     const std::string& socketPath, const net::Problem& problem,
                                     int limitSeconds) {
    const QString unit = unitOf(address);
    const QString at = address.tcp ? QString::fromStdString(address.tcp->hostPort())
                                   : QString::fromStdString(socketPath);
    switch (problem.failure) {
    case net::Failure::SystemError:
        if (!address.tcp)
            return socketFailure(at, problem.error);
        break;
    case net::Failure::Refused:
        return {tr("No orbexd service listens at %1").arg(at),
                tr("Check that the service runs and the port (tcp-port in its configuration).")};
    case net::Failure::TimedOut:
        if (!address.tcp)
            return {
                tr("The orbexd service at %1 did not answer within %2 s").arg(at).arg(limitSeconds),
                tr("Check the service's log (journalctl -u orbexd).")};
        break;
    case net::Failure::Closed:
    case net::Failure::InUse:
        // A detail comes only from a refusal of the hello; without one, the service closed an
        // established connection.
        if (!problem.detail.empty())
            return refusalText(unit, NetworkLine::serverText(problem.detail));
        return {tr("The orbexd service at %1 closed the connection").arg(at), restartHint()};
    case net::Failure::Misbehaved:
        return {tr("The orbexd service at %1 misbehaved: it sent %2")
                    .arg(at, QString::fromStdString(problem.detail)),
                restartHint()};
    case net::Failure::StoppedAnswering:
        return {tr("The orbexd service at %1 stopped answering").arg(at), restartHint()};
    default:
        break;
    }
    if (address.tcp)
        return NetworkLine::failureText(*address.tcp, problem, limitSeconds);
    // A Unix-socket failure with no case above gets an empty text.
    return {};
}

// "RO" gives ReadOnly; a word not starting "STATE " gives a default Word. "STATE connected" is a
// State with no text, and an unknown state is shown as the service wrote it.
Word meaning(const std::string& word, const QString& unit) {
    const QString text = NetworkLine::serverText(word);
    if (text == QLatin1String("RO"))
        return {Word::Kind::ReadOnly,
                tr("The orbexd service refused the write: unit %1 is read-only for this program "
                   "(a monitor); nothing reached the unit.")
                    .arg(unit)};
    const QString state = QStringLiteral("STATE ");
    if (!text.startsWith(state))
        return {};
    const QString what = text.mid(state.size());
    if (what == QLatin1String("connected"))
        return {Word::Kind::State, {}};
    // QT_TRANSLATE_NOOP only marks the texts for extraction; tr translates them when one is used.
    const struct {
        const char* state;
        const char* text;
    } states[] = {
        {"lost",
         QT_TRANSLATE_NOOP("ServiceLine",
                           "The orbexd service lost unit %1: its device stopped answering.")},
        {"absent",
         QT_TRANSLATE_NOOP("ServiceLine",
                           "The orbexd service waits for unit %1: its port is not there.")},
    };
    for (const auto& known : states)
        if (what == QLatin1String(known.state))
            return {Word::Kind::State, tr(known.text).arg(unit)};
    const QString cannotOpen = QStringLiteral("cannot-open");
    // The rest after "cannot-open" is the reason: "STATE cannot-open Permission denied" gives
    // "…unit NAME: Permission denied".
    if (what.startsWith(cannotOpen))
        return {Word::Kind::State, tr("The orbexd service cannot open the port of unit %1: %2")
                                       .arg(unit, what.mid(cannotOpen.size()).trimmed())};
    return {Word::Kind::State, tr("The orbexd service says of unit %1: %2").arg(unit, what)};
}

} // namespace ServiceLine
