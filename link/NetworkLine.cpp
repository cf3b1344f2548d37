// SPDX-License-Identifier: GPL-3.0-or-later
#include "NetworkLine.h"

#include "PortDiagnosis.h"
#include "ServiceLine.h"

#include <QCoreApplication>

namespace NetworkLine {

namespace {

// Translates under the context "NetworkLine", so these texts have entries of their own, apart from
// the window's.
QString tr(const char* text) {
    return QCoreApplication::translate("NetworkLine", text);
}

// Shared by the two RFC 2217 failures, NoAnswer and ComPortRefused.
QString rfc2217Hint(const QString& hostPort) {
    return tr("Use tcp://%1 where the server offers a raw line, or enable RFC 2217 there "
              "(ser2net: telnet(rfc2217)).")
        .arg(hostPort);
}

} // namespace

// Decodes the bytes as UTF-8 and turns each control character into a blank; simplified() then
// collapses runs of whitespace and strips the ends, so "busy\r\n" gives "busy".
QString serverText(const std::string& text) {
    QString words = QString::fromUtf8(text.data(), qsizetype(text.size()));
    for (QChar& c : words)
        if (c.category() == QChar::Other_Control)
            c = QLatin1Char(' ');
    return words.simplified();
}

// Service names count as network names too, whether or not they are well formed.
bool isNetworkName(const QString& name) {
    return net::isNetworkName(name.toStdString()) || ServiceLine::isServiceName(name);
}

// The name is trimmed before it is measured; a longer one keeps MessageNameLength - 3 characters
// plus "...", exactly MessageNameLength in all.
QString nameInMessage(const QString& name) {
    const QString shown = name.trimmed();
    if (shown.size() <= MessageNameLength)
        return shown;
    return shown.left(MessageNameLength - 3) + QStringLiteral("...");
}

// Service names are judged by ServiceLine; any other name is well formed when parseEndpoint takes
// it. The reason and the accepted forms are joined by a carriage return.
QString nameProblem(const QString& name) {
    if (ServiceLine::isServiceName(name))
        return ServiceLine::nameProblem(name);
    if (net::parseEndpoint(name.toStdString()))
        return {};
    return tr("\"%1\" is not a network port name.").arg(nameInMessage(name)) + QLatin1Char('\r') +
           tr("Write tcp://HOST:PORT or rfc2217://HOST:PORT: HOST a name, an IPv4 address or an "
              "IPv6 address in brackets ([fd00::5]), PORT a number from 1 to 65535.");
}

// A name that parseEndpoint rejects gives an empty text.
QString description(const QString& name) {
    if (ServiceLine::isServiceName(name))
        return ServiceLine::description(name);
    const auto endpoint = net::parseEndpoint(name.toStdString());
    if (!endpoint)
        return {};
    return QString::fromStdString(endpoint->hostPort()) + tr(" (network)");
}

FailureText failureText(const net::Endpoint& endpoint, const net::Problem& problem,
                        int limitSeconds) {
    const QString at = QString::fromStdString(endpoint.hostPort());
    const QString detail = QString::fromStdString(problem.detail);
    // None and Stopped have no message; their break falls through to the empty FailureText at the
    // end.
    switch (problem.failure) {
    case net::Failure::None:
    case net::Failure::Stopped:
        break;
    case net::Failure::HostNotFound:
        return {tr("Host %1 not found (%2)").arg(QString::fromStdString(endpoint.host), detail),
                tr("Check the host name in the port map or ORBEX_COMn, and that the name "
                   "service (DNS) knows it.")};
    case net::Failure::Refused:
        return {tr("Connection refused by %1").arg(at),
                tr("Nothing listens on that port: check that the device server or ser2net runs "
                   "there and the port number.")};
    case net::Failure::TimedOut:
        return {tr("No connection to %1 within %2 s").arg(at).arg(limitSeconds),
                tr("Check that the host is switched on and reachable (network cable, address, "
                   "firewall).")};
    // When fileLimitHint has no text for the errno, the general network hint is used instead.
    case net::Failure::SystemError: {
        const QString limit = fileLimitHint(problem.error);
        return {tr("%1: %2").arg(at, detail),
                limit.isEmpty() ? tr("Check the network connection to the host.") : limit};
    }
    case net::Failure::NoAnswer:
        return {tr("%1 did not answer the COM port control (RFC 2217) within %2 s")
                    .arg(at)
                    .arg(limitSeconds),
                rfc2217Hint(at)};
    case net::Failure::ComPortRefused:
        return {tr("%1 refused the COM port control (RFC 2217)").arg(at), rfc2217Hint(at)};
    case net::Failure::SettingsRefused:
        return {tr("%1 refused the line settings 9600 8N1 (it answered %2)").arg(at, detail),
                tr("Let the server change the line settings, or set its line to 9600 baud, 8 "
                   "data bits, no parity, 1 stop bit, no flow control.")};
    // A server that sent words before closing is taken to mean another user holds the line; a
    // silent close is taken as a stop or restart.
    case net::Failure::Closed: {
        const QString said = serverText(problem.detail);
        if (!said.isEmpty())
            return {tr("%1 closed the connection: \"%2\"").arg(at, said),
                    tr("Another user may hold the line at the server: end that connection, or "
                       "wait until it ends.")};
        return {tr("%1 closed the connection").arg(at),
                tr("The server was stopped or restarted; the program connects again by itself.")};
    }
    case net::Failure::InUse:
        // InUse quotes the server's words even when they are empty.
        return {tr("%1 refused the connection: \"%2\"").arg(at, serverText(problem.detail)),
                tr("Another client holds the line at the server. Ending that client's "
                   "connection frees it; a server that drops idle clients (ser2net: "
                   "kickolduser, a timeout) frees it by itself.")};
    case net::Failure::Misbehaved:
        return {tr("The server at %1 misbehaved: it sent %2").arg(at, detail),
                tr("The program ended the connection and connects again by itself; check the "
                   "server's software and its settings.")};
    case net::Failure::StoppedAnswering:
        return {tr("%1 stopped answering").arg(at),
                tr("The network or the server is down; the program connects again by itself "
                   "once it answers.")};
    }
    // Reached for None and Stopped, and for any value outside the listed cases; both the reason
    // and the hint are empty.
    return {};
}

} // namespace NetworkLine
