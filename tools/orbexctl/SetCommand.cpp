// set: sends NAME=VALUE settings and reports what the device confirmed.
#include "Commands.h"
#include "DeviceSession.h"
#include "ExitStatus.h"
#include "ValueWriter.h"

#include <QSet>

namespace {

ValueWriter::Value readAssignment(const QString& argument) {
    const qsizetype equals = argument.indexOf(QLatin1Char('='));
    if (equals < 0)
        throw UsageError(QStringLiteral("\"%1\" is not NAME=VALUE").arg(argument));
    const QString name = argument.left(equals);
    const QString text = argument.mid(equals + 1);
    const int index = CommandTable::findParameter(name);
    if (index < 0)
        throw UsageError(QStringLiteral("unknown parameter \"%1\"").arg(name));
    if (!CommandTable::isWritable(index))
        throw UsageError(
            QStringLiteral("%1 is reported by the device and cannot be set").arg(name));
    bool ok = !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) {
        return c >= QLatin1Char('0') && c <= QLatin1Char('9');
    });
    const uint value = ok ? text.toUInt(&ok) : 0;
    if (!ok)
        throw UsageError(
            QStringLiteral("%1: \"%2\" is not a number from 0 to 4294967295").arg(name, text));
    return {index, value};
}

} // namespace

PortWork prepareSet(const Invocation& invocation) {
    if (invocation.arguments.isEmpty())
        throw UsageError(QStringLiteral("set needs at least one NAME=VALUE"));
    std::vector<ValueWriter::Value> values;
    QSet<int> named;
    for (const QString& argument : invocation.arguments) {
        const ValueWriter::Value v = readAssignment(argument);
        if (named.contains(v.index))
            throw UsageError(QStringLiteral("%1 is given twice").arg(argument.section('=', 0, 0)));
        named.insert(v.index);
        values.push_back(v);
    }
    return {[values](DeviceSession& session) { (new ValueWriter(session, values))->start(); }};
}
