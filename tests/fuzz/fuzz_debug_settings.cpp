// SPDX-License-Identifier: GPL-3.0-or-later
// The console's settings file and its code page: any file reads as lines,
// the lines written and read back are unchanged, and the code page turns
// every byte into a character and back.
#include "Cp1252.h"
#include "DebugSettings.h"
#include "FuzzSupport.h"

#include <fuzzer/FuzzedDataProvider.h>

using FuzzSupport::require;

namespace {

void settingsFile(const QByteArray& bytes) {
    RewrittenFile file(FuzzSupport::scratchFile(QStringLiteral("settings.ini"), bytes));
    const std::optional<QStringList> lines = DebugSettings::read(file);
    require(lines.has_value(), "a readable file reads");
    for (const QString& line : *lines)
        require(!line.contains(u'\r') && !line.contains(u'\n'), "lines hold no line ends");

    for (const QString& line : *lines) {
        const qsizetype equals = line.indexOf(u'=');
        if (equals < 0)
            continue;
        require(DebugSettings::value(*lines, line.left(equals)) == line.mid(equals + 1),
                "the first line carrying a name gives its value");
        break;
    }

    RewrittenFile copy(FuzzSupport::scratchFile(QStringLiteral("copy.ini"), {}));
    require(DebugSettings::write(copy, *lines), "the lines can be written");
    require(DebugSettings::read(copy) == lines, "lines written and read back are unchanged");
}

void codePage(const QByteArray& bytes) {
    require(Cp1252::encode(Cp1252::decode(bytes)) == bytes, "every byte decodes and encodes back");
    // The same bytes as UTF-16 text: characters outside the code page become "?".
    const QString text(reinterpret_cast<const QChar*>(bytes.constData()), bytes.size() / 2);
    const QByteArray encoded = Cp1252::encode(text);
    const QString back = Cp1252::decode(encoded);
    require(back.size() == text.size(), "one byte per character");
    for (qsizetype i = 0; i < text.size(); ++i)
        require(back[i] == text[i] || encoded[i] == '?', "a character keeps itself or reads \"?\"");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    const bool file = input.ConsumeBool();
    const QByteArray bytes = QByteArray::fromStdString(input.ConsumeRemainingBytesAsString());
    if (file)
        settingsFile(bytes);
    else
        codePage(bytes);
    return 0;
}
