#include "Profile.h"

#include "DeviceText.h"
#include "Orbex_d.h"
#include "ParameterIndex.h"
#include "ParameterSettings.h"

#include <algorithm>

using ParameterSettings::ProfileRole;

namespace Profile {
namespace {

quint32 at(const Values& values, int index) {
    return values[static_cast<std::size_t>(index)];
}

QByteArray modelLine(quint32 deviceType) {
    const QString name = DeviceText::modelName(deviceType);
    return "# model: " + (name.isEmpty() ? QByteArray("unknown") : name.toUtf8()) +
           " (device type " + QByteArray::number(deviceType) + ")\n";
}

bool isDecimal(const QByteArray& text) {
    return !text.isEmpty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

Setting readLine(const QByteArray& line, int number) {
    const qsizetype equals = line.indexOf('=');
    if (equals < 0)
        throw ProfileError(number, QStringLiteral("not a name=value line"));
    const QString name = QString::fromUtf8(line.left(equals).trimmed());
    const QByteArray valueText = line.mid(equals + 1).trimmed();
    const int index = CommandTable::findParameter(name);
    if (index < 0 || CommandTable::propertyName(index) != name)
        throw ProfileError(number, QStringLiteral("unknown setting \"%1\"").arg(name));
    bool ok = isDecimal(valueText);
    const qulonglong value = ok ? valueText.toULongLong(&ok) : 0;
    const quint32 maximum = ParameterSettings::maximum(index);
    if (!ok || value > maximum)
        throw ProfileError(number, QStringLiteral("%1: the value \"%2\" is outside 0 to %3")
                                       .arg(name, QString::fromUtf8(valueText))
                                       .arg(maximum));
    return Setting{index, static_cast<quint32>(value), number};
}

} // namespace

Values reportedValues(const TOrbex& driver) {
    Values values{};
    for (int i = 0; i < CommandTable::ParameterCount; ++i)
        values[static_cast<std::size_t>(i)] = driver.value(i);
    return values;
}

QByteArray write(const Values& values, const QDateTime& when) {
    const quint32 type = at(values, CommandTable::DeviceTypeIndex);
    QByteArray text = "# ORBEX device settings\n";
    text += modelLine(type);
    text +=
        "# firmware: " + DeviceText::firmwareVersion(at(values, ParameterIndex::VERUPD)).toUtf8() +
        "\n";
    text += "# date: " + when.toUTC().toString(Qt::ISODate).toUtf8() + "\n";
    text += "# Lines beginning with \"#\" are not restored.\n";
    for (int i = 0; i < CommandTable::ParameterCount; ++i) {
        const QByteArray line =
            CommandTable::propertyName(i).toUtf8() + "=" + QByteArray::number(at(values, i));
        text += (ParameterSettings::restoredOn(i, type) ? line : "# " + line) + "\n";
    }
    return text;
}

std::vector<Setting> read(const QByteArray& text) {
    std::vector<Setting> settings;
    const QList<QByteArray> lines = text.split('\n');
    for (int n = 0; n < lines.size(); ++n) {
        const QByteArray line = lines[n].trimmed();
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

Plan plan(const std::vector<Setting>& settings, const Values& device) {
    const quint32 type = at(device, CommandTable::DeviceTypeIndex);
    Plan result;
    for (const Setting& s : settings) {
        const QString name = CommandTable::propertyName(s.index);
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
        if (at(device, s.index) != s.value)
            result.changes.push_back(Change{s.index, at(device, s.index), s.value});
    }
    return result;
}

} // namespace Profile
