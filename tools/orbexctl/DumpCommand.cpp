// SPDX-License-Identifier: GPL-3.0-or-later
// dump: every parameter as a profile, or as JSON.
#include "Commands.h"
#include "DeviceSession.h"
#include "DeviceText.h"
#include "ExitStatus.h"
#include "NetworkLine.h"
#include "ParameterIndex.h"
#include "ParameterSettings.h"
#include "TextFile.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

namespace {

// Reads the device type once from the values and uses it both for the model name and for each
// parameter's "restored" flag. Each value goes out as qint64, which holds any quint32 without
// turning negative.
QByteArray json(const Profile::Values& values, const QDateTime& when) {
    const quint32 type = values[ParameterIndex::deviceType];
    QJsonArray parameters;
    for (int i = 0; i < CommandTable::ParameterCount; ++i)
        parameters.append(QJsonObject{
            {QStringLiteral("name"), CommandTable::propertyName(i)},
            {QStringLiteral("key"), QString::fromLatin1(CommandTable::replyKey(i))},
            {QStringLiteral("value"), qint64(values[static_cast<std::size_t>(i)])},
            {QStringLiteral("restored"), ParameterSettings::restoredOn(i, type)},
        });
    // The date is converted to UTC again, so the document stays in UTC whatever zone `when`
    // carries.
    const QJsonObject document{
        {QStringLiteral("model"), DeviceText::modelName(type)},
        {QStringLiteral("deviceType"), qint64(type)},
        {QStringLiteral("firmware"), DeviceText::firmwareVersion(values[ParameterIndex::VERUPD])},
        {QStringLiteral("date"), when.toUTC().toString(Qt::ISODate)},
        {QStringLiteral("parameters"), parameters},
    };
    return QJsonDocument(document).toJson(QJsonDocument::Indented);
}

// The file a port's dump goes to: named after the port without the leading
// "/dev/", each run of characters other than letters, digits, ".", "-" and
// "_" as one "_" ("/dev/ttyUSB0" gives ttyUSB0.profile, "tcp://127.0.0.1:4201"
// tcp_127.0.0.1_4201.profile): no ":" that other tools take for a host.
QString fileFor(const QString& port, bool asJson) {
    // Compiled once and shared by every call. It matches a whole run, so "://" becomes a single
    // "_".
    static const QRegularExpression other(QStringLiteral("[^A-Za-z0-9._-]+"));
    QString name = port.trimmed();
    // Only device paths are cleaned, which merges repeated slashes and resolves "." and "..". For
    // example, "/dev//ttyUSB0" becomes "/dev/ttyUSB0", so the "/dev/" test below still matches.
    if (!NetworkLine::isNetworkName(name))
        name = QDir::cleanPath(name);
    if (name.startsWith(QLatin1String("/dev/")))
        name.remove(0, 5);
    // A path outside /dev would otherwise start with "_". For example, "/tmp/x" becomes "tmp/x",
    // then "tmp_x.profile".
    while (name.startsWith(QLatin1Char('/')))
        name.remove(0, 1);
    name.replace(other, QStringLiteral("_"));
    return name + (asJson ? QStringLiteral(".json") : QStringLiteral(".profile"));
}

// A failed write reports the path with its error and ends the port with the usage status (2).
// Success says where the file went and ends with Done.
void writeFile(DeviceSession& session, const QString& path, const QByteArray& text) {
    if (const std::optional<QString> error = TextFile::write(path, text)) {
        session.printError(QStringLiteral("%1: %2").arg(path, *error));
        session.finish(ExitStatus::Usage);
        return;
    }
    session.print(QStringLiteral("written to ") + path);
    session.finish(ExitStatus::Done);
}

} // namespace

// Arguments and the folder are checked before any port opens, so a bad folder throws UsageError
// and nothing is read from a device.
PortWork prepareDump(const Invocation& invocation) {
    if (!invocation.arguments.isEmpty())
        throw UsageError(QStringLiteral("dump takes no arguments"));
    const bool asJson = invocation.json;
    const QString folder = invocation.outputDir;
    // An empty folder means the dump goes to standard output.
    if (!folder.isEmpty() && !QFileInfo(folder).isDir())
        throw UsageError(QStringLiteral("--output-dir %1: no such folder").arg(folder));
    // Called once per port session; each port gets its own file in the folder, or its own prefixed
    // lines.
    return {[asJson, folder](DeviceSession& session) {
        // Written whole, only once the device has reported everything.
        const QDateTime now = QDateTime::currentDateTimeUtc();
        const QByteArray text =
            asJson ? json(session.values(), now) : Profile::write(session.values(), now);
        if (!folder.isEmpty()) {
            writeFile(session, QDir(folder).filePath(fileFor(session.port(), asJson)), text);
            return;
        }
        // Trimming drops the final newline, so no empty line is printed. Each line goes through
        // session.print, so with several ports every line carries its port.
        for (const QByteArray& line : text.trimmed().split('\n'))
            session.print(QString::fromUtf8(line));
        session.finish(ExitStatus::Done);
    }};
}
