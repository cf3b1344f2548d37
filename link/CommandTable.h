// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Lookups over the parameter table of OrbexParameters.h, by parameter index
// 0 to 58. An index outside that range is a programming error: the lookups
// throw ERangeError and nothing is ever sent for it.
namespace CommandTable {

constexpr int ParameterCount = 59;

// Index of the device-type parameter (reply key "DEV", command code "?").
constexpr int DeviceTypeIndex = 2;

// The refresh request: the device answers with every parameter.
inline const QByteArray RefreshRequest = QByteArrayLiteral("#");

// Throws ERangeError unless 0 <= index < ParameterCount.
void checkIndex(int index);
QByteArray replyKey(int index);
QByteArray commandCode(int index);
bool isWritable(int index);
bool isBoolean(int index);
// Name of the driver property and of its change event, as in the table.
QString propertyName(int index);
QString eventName(int index);

// The reply key standing at the very start of the line, as its index; -1 if none.
int findReplyKey(const QByteArray& line);

// The parameter named exactly (case included) by its property name ("hPos")
// or its reply key ("HP"), as its index; -1 if none.
int findParameter(const QString& name);

// The 59 description lines that the debug console lists, in their order.
const QStringList& descriptionLines();

} // namespace CommandTable
