// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "CommandTable.h"
#include "Errors.h"

#include <QByteArray>
#include <QDateTime>
#include <QStringList>
#include <array>
#include <vector>

class TOrbex;

// A device profile: a device's parameters as a text file. Comment lines with
// "#" name the model, the firmware version and the date; then one
// "name=value" line per parameter, by driver property name, in the parameter
// table's order. Values that a restore never sends (reported values, commands,
// debug values, genlock settings of a model without genlock) are written as
// comments, so that a reader still sees them.
namespace Profile {

using Values = std::array<quint32, CommandTable::ParameterCount>;

// A profile line that cannot be read: the message begins with the line number.
class ProfileError : public Exception {
public:
    ProfileError(int line, const QString& reason)
        : Exception(QStringLiteral("line %1: %2").arg(line).arg(reason)), m_line(line) {}
    int line() const { return m_line; }

private:
    int m_line;
};

// The values the driver holds, as the device last reported them.
Values reportedValues(const TOrbex& driver);

// The profile of a device that reports `values` (its type among them), dated `when`.
QByteArray write(const Values& values, const QDateTime& when);

// One "name=value" line of a profile.
struct Setting {
    int index;
    quint32 value;
    int line;
};

// Reads a profile: every name=value line, in the file's order, each by the
// rule of NameValue::read with property names only. Lines end in LF, CR LF
// or CR alone; a UTF-8 byte-order mark at the start is skipped. Blank lines
// and "#" comments are skipped. Throws ProfileError for an unknown name, a
// name given twice, a value that is not a whole number or lies outside the
// setting's range, and any other line.
std::vector<Setting> read(const QByteArray& text);

// One value that a restore sends.
struct Change {
    int index;
    quint32 deviceValue;
    quint32 fileValue;
};

struct Plan {
    std::vector<Change> changes; // in the file's order
    QStringList notes;           // lines skipped, one text each
};

// What restoring `settings` onto a device that now reports `device` sends:
// the restored settings whose value differs from the device's. Settings that
// are never restored, and genlock settings on a model without genlock, are
// skipped with a note.
Plan plan(const std::vector<Setting>& settings, const Values& device);

} // namespace Profile
