// SPDX-License-Identifier: GPL-3.0-or-later
#include "Profile.h"

#include "DeviceText.h"
#include "NameValue.h"
#include "Orbex_d.h"
#include "ParameterIndex.h"
#include "ParameterSettings.h"

#include <algorithm>

using ParameterSettings::ProfileRole;

namespace Profile {
namespace {

// Converts the int index to the array's size type; nothing checks its range, so callers pass only
// 0 to ParameterCount - 1.
quint32 at(const Values& values, int index) {
    return values[static_cast<std::size_t>(index)];
}

// An empty model name becomes "unknown": device type 7 with no known name gives "# model: unknown
// (device type 7)".
QByteArray modelLine(quint32 deviceType) {
    const QString name = DeviceText::modelName(deviceType);
    return "# model: " + (name.isEmpty() ? QByteArray("unknown") : name.toUtf8()) +
           " (device type " + QByteArray::number(deviceType) + ")\n";
}

// A property name, spelt as the profile writes it; reply keys are not profile names.
int propertyIndex(const QString& name) {
    const int index = CommandTable::findParameter(name);
    // The round trip back to propertyName keeps only exact property spellings, so a name that
    // findParameter accepts under another spelling gives -1 and NameValue::read reports it.
    return index >= 0 && CommandTable::propertyName(index) == name ? index : -1;
}

// `number` is the 1-based file line. NameValue's own error becomes a ProfileError, so read's
// callers catch one exception type whose message starts with the line.
Setting readLine(const QByteArray& line, int number) {
    try {
        const NameValue::Pair pair = NameValue::read(QString::fromUtf8(line), propertyIndex);
        const quint32 maximum = ParameterSettings::maximum(pair.index);
        // The value is unsigned, so only the upper bound needs a check; the range is 0 to maximum
        // inclusive.
        if (pair.value > maximum)
            throw ProfileError(number, QStringLiteral("%1: the value \"%2\" is outside 0 to %3")
                                           .arg(CommandTable::propertyName(pair.index))
                                           .arg(pair.value)
                                           .arg(maximum));
        return Setting{pair.index, pair.value, number};
    } catch (const NameValue::Error& e) {
        throw ProfileError(number, e.message());
    }
}

// The text's lines, whichever line end it uses: LF, CR LF or CR alone. A
// UTF-8 byte-order mark at the start is no part of the first line.
QList<QByteArray> lines(QByteArray text) {
    // The mark is dropped before splitting; otherwise its three bytes would lead the first name
    // and make it unknown.
    if (text.startsWith("\xEF\xBB\xBF"))
        text.remove(0, 3);
    // CR LF must become LF before lone CRs do; in the other order each CR LF would turn into two
    // line ends, and every later line number would be one too high.
    text.replace("\r\n", "\n");
    text.replace('\r', '\n');
    // A final line end leaves an empty last element, which read skips as blank.
    return text.split('\n');
}

} // namespace

Values reportedValues(const TOrbex& driver) {
    Values values{};
    for (int i = 0; i < CommandTable::ParameterCount; ++i)
        values[static_cast<std::size_t>(i)] = driver.value(i);
    return values;
}

// The device type is taken from the values themselves, so restoredOn judges each parameter for the
// model being written.
QByteArray write(const Values& values, const QDateTime& when) {
    const quint32 type = at(values, CommandTable::DeviceTypeIndex);
    QByteArray text = "# ORBEX device settings\n";
    text += modelLine(type);
    text +=
        "# firmware: " + DeviceText::firmwareVersion(at(values, ParameterIndex::VERUPD)).toUtf8() +
        "\n";
    // The date is in UTC, so the same moment reads the same whatever the writer's time zone.
    text += "# date: " + when.toUTC().toString(Qt::ISODate).toUtf8() + "\n";
    text += "# Lines beginning with \"#\" are not restored.\n";
    for (int i = 0; i < CommandTable::ParameterCount; ++i) {
        const QByteArray line =
            CommandTable::propertyName(i).toUtf8() + "=" + QByteArray::number(at(values, i));
        // A parameter not restored on this type gets "# " before it, so read skips it while a
        // reader still sees its value.
        text += (ParameterSettings::restoredOn(i, type) ? line : "# " + line) + "\n";
    }
    return text;
}

// n + 1 counts blank and comment lines too, so reported numbers match the file in an editor.
// Trimming first lets an indented "#" line still count as a comment.
std::vector<Setting> read(const QByteArray& text) {
    std::vector<Setting> settings;
    const QList<QByteArray> textLines = lines(text);
    for (int n = 0; n < textLines.size(); ++n) {
        const QByteArray line = textLines[n].trimmed();
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        const Setting setting = readLine(line, n + 1);
        for (const Setting& earlier : settings)
            if (earlier.index == setting.index)
                throw ProfileError(setting.line, QStringLiteral("%1 is already set on line %2")
                                                     .arg(CommandTable::propertyName(setting.index))
                                                     .arg(earlier.line));
        settings.push_back(setting);
    }
    return settings;
}

// Settings are looked at in file order, and only those that pass their role check are compared, so
// the changes keep the file's order.
Plan plan(const std::vector<Setting>& settings, const Values& device) {
    const quint32 type = at(device, CommandTable::DeviceTypeIndex);
    Plan result;
    for (const Setting& s : settings) {
        const QString name = CommandTable::propertyName(s.index);
        // The lambda captures this iteration's setting and name by reference, so each note names
        // the line being skipped.
        const auto note = [&](const QString& why) {
            result.notes << QStringLiteral("line %1: %2 skipped: %3").arg(s.line).arg(name, why);
        };
        switch (ParameterSettings::profileRole(s.index)) {
        case ProfileRole::ReadOnly:
            note(QStringLiteral("a reported value, not a setting"));
            continue;
        case ProfileRole::Never:
            note(QStringLiteral("never sent by a restore"));
            continue;
        case ProfileRole::Genlock:
            if (!ParameterSettings::hasGenlock(type)) {
                note(QStringLiteral("this model has no genlock input"));
                continue;
            }
            break;
        case ProfileRole::Restored:
            break;
        }
        // A setting equal to the device's value yields neither a change nor a note; a change keeps
        // both values for display.
        if (at(device, s.index) != s.value)
            result.changes.push_back(Change{s.index, at(device, s.index), s.value});
    }
    return result;
}

} // namespace Profile
