// SPDX-License-Identifier: GPL-3.0-or-later
// set: sends NAME=VALUE settings and reports what the device confirmed.
#include "Commands.h"
#include "DeviceSession.h"
#include "ExitStatus.h"
#include "ForceGuard.h"
#include "NameValue.h"
#include "ValueWriter.h"

#include <QSet>

namespace {

// Parses one argument into the index and value to send. A parse failure becomes a usage error
// carrying the parser's own message, so a bad argument stops the command before prepareSet returns
// any work.
ValueWriter::Value readAssignment(const QString& argument) {
    NameValue::Pair pair;
    try {
        pair = NameValue::read(argument, CommandTable::findParameter);
    } catch (const NameValue::Error& e) {
        throw UsageError(e.message());
    }
    const QString name = CommandTable::propertyName(pair.index);
    if (!CommandTable::isWritable(pair.index))
        throw UsageError(
            QStringLiteral("%1 is reported by the device and cannot be set").arg(name));
    return {pair.index, pair.value};
}

} // namespace

PortWork prepareSet(const Invocation& invocation) {
    if (invocation.arguments.isEmpty())
        throw UsageError(QStringLiteral("set needs at least one NAME=VALUE"));
    std::vector<ValueWriter::Value> values;
    QSet<int> named;
    for (const QString& argument : invocation.arguments) {
        const ValueWriter::Value v = readAssignment(argument);
        if (!invocation.force)
            requireForce(v.index);
        // Duplicates are found by parameter index, not by the typed text, so a second value for a
        // parameter already named is refused rather than sent after the first.
        if (named.contains(v.index))
            throw UsageError(
                QStringLiteral("%1 is given twice").arg(CommandTable::propertyName(v.index)));
        named.insert(v.index);
        values.push_back(v);
    }
    // The writer's constructor makes it a child of the session, so it lives and dies with the
    // session and nothing here deletes it.
    return {[values](DeviceSession& session) { (new ValueWriter(session, values))->start(); }};
}
