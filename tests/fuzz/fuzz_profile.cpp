// SPDX-License-Identifier: GPL-3.0-or-later
// Device profiles: any text reads into settings in their range, or is refused
// with the number of a line it has; the settings read, written as lines and
// read back, are unchanged; and a device's profile reads back as the values
// a restore sends.
#include "FuzzSupport.h"
#include "ParameterSettings.h"
#include "Profile.h"

#include <fuzzer/FuzzedDataProvider.h>

using FuzzSupport::require;

namespace {

// The four-iterator std::equal gives false when the lengths differ, so both the order and the
// count of settings must match, line numbers included.
bool same(const std::vector<Profile::Setting>& a, const std::vector<Profile::Setting>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const auto& x, const auto& y) {
        return x.index == y.index && x.value == y.value && x.line == y.line;
    });
}

void anyText(const QByteArray& text) {
    // Lines end in LF, CR LF or CR alone.
    qsizetype lineCount = 1;
    for (qsizetype i = 0; i < text.size(); ++i)
        if (text[i] == '\n' || (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n')))
            ++lineCount;
    std::vector<Profile::Setting> settings;
    try {
        settings = Profile::read(text);
    } catch (const Profile::ProfileError& e) {
        // A refusal's line must exist in the text, counted the same way as above.
        require(e.line() >= 1 && e.line() <= lineCount, "a refusal names a line of the text");
        require(e.message().startsWith(QStringLiteral("line %1: ").arg(e.line())),
                "a refusal begins with its line number");
        return;
    }
    QByteArray lines;
    int line = 0;
    // The settings are written back each on its own line number, padded with empty lines, because
    // same() also compares the line.
    for (const Profile::Setting& s : settings) {
        require(s.index >= 0 && s.index < CommandTable::ParameterCount, "a known setting");
        require(s.value <= ParameterSettings::maximum(s.index), "a value in its setting's range");
        // Line numbers must rise strictly, so no line carries two settings.
        require(s.line > line && s.line <= lineCount, "settings in the text's order");
        line = s.line;
        for (; lines.count('\n') + 1 < s.line; lines += '\n') {
        }
        lines += CommandTable::propertyName(s.index).toUtf8() + '=' + QByteArray::number(s.value);
    }
    require(same(Profile::read(lines), settings), "settings written and read back are unchanged");
}

void deviceProfile(FuzzedDataProvider& input) {
    // Starts from all zeros; each value is then drawn between 0 and its setting's maximum.
    Profile::Values values{};
    for (int i = 0; i < CommandTable::ParameterCount; ++i)
        values[std::size_t(i)] =
            input.ConsumeIntegralInRange<quint32>(0, ParameterSettings::maximum(i));
    // The device type comes from the drawn values, and it decides which settings a restore sends.
    const quint32 type = values[CommandTable::DeviceTypeIndex];
    const QDateTime when = QDateTime::fromSecsSinceEpoch(input.ConsumeIntegral<qint32>(), Qt::UTC);
    // Not guarded: a written profile must read back without a ProfileError.
    const std::vector<Profile::Setting> settings = Profile::read(Profile::write(values, when));
    // The settings are walked alongside the parameter indices, so they must come in index order
    // and hold exactly the restored ones.
    auto s = settings.begin();
    for (int i = 0; i < CommandTable::ParameterCount; ++i) {
        if (!ParameterSettings::restoredOn(i, type))
            continue;
        require(s != settings.end() && s->index == i, "every restored value is in the profile");
        require(s->value == values[std::size_t(i)], "a profile holds the device's values");
        ++s;
    }
    require(s == settings.end(), "a profile holds only the values a restore sends");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    // The first choice decides between a generated device profile and arbitrary text.
    if (input.ConsumeBool())
        deviceProfile(input);
    else
        anyText(QByteArray::fromStdString(input.ConsumeRemainingBytesAsString()));
    return 0;
}
