// SPDX-License-Identifier: GPL-3.0-or-later
#include "SettingTexts.h"

#include "CommandTable.h"
#include "Conversion_V2.h"
#include "ParameterIndex.h"
#include "ParameterSettings.h"

#include <QCoreApplication>
#include <cmath>
#include <span>

namespace {

namespace Param = ParameterIndex;

// How a value becomes the text of its label.
enum class Shown : quint8 {
    Number,
    Choice,
    Offset,
    ZoomSize,
    Phase,
    SubcarrierPhase,
    BlackLevel,
    ColourLevel,
};

// How a colour level is shown: the driver range mapped onto a signed one.
struct LevelScale {
    qint32 minDrv, maxDrv, minCaption, maxCaption;
    quint8 total, decimals;
};
constexpr LevelScale BlackLevelScale{0, 128, -64, 63, 2, 0};
constexpr LevelScale ColourLevelScale{0, 255, -128, 127, 3, 0};

using Choices = std::span<const char* const>;

// The window's texts, untranslated, in its translation context.
#define WINDOW_TEXT(text) QT_TRANSLATE_NOOP("TForm1", text)
constexpr const char* OutputStandards[] = {WINDOW_TEXT("NTSC      (59,94 Hz)"),
                                           WINDOW_TEXT("PAL         (50      Hz)"),
                                           WINDOW_TEXT("NTSC  J  (59,94 Hz)")};
constexpr const char* OutputRates[] = {WINDOW_TEXT("internal"), WINDOW_TEXT("genlock")};
constexpr const char* OutputSignals[] = {WINDOW_TEXT("YUV"), WINDOW_TEXT("RGBs"),
                                         WINDOW_TEXT("RGsB")};
constexpr const char* ScanModes[] = {WINDOW_TEXT("Under Scan"), WINDOW_TEXT("Over   Scan"),
                                     WINDOW_TEXT("Zoom")};
constexpr const char* Inputs[] = {WINDOW_TEXT("Analog"), WINDOW_TEXT("DVI")};
constexpr const char* Loads[] = {WINDOW_TEXT("Hi-Z"), WINDOW_TEXT("75 Ohms")};
constexpr const char* NoYes[] = {WINDOW_TEXT("No"), WINDOW_TEXT("Yes")};
constexpr const char* OffOn[] = {WINDOW_TEXT("Off"), WINDOW_TEXT("On")};

struct SettingText {
    int index;
    const char* caption;
    Shown shown;
    Choices choices;
    bool onAir;
};

constexpr bool OnAir = true;
constexpr Choices None{};

// clang-format off
constexpr SettingText Texts[] = {
    // Position page, the picture's and the zoom window's.
    {Param::hPos, WINDOW_TEXT("H. Pos"), Shown::Offset, None, false},
    {Param::vPos, WINDOW_TEXT("V. Pos"), Shown::Offset, None, false},
    {Param::hSiz, WINDOW_TEXT("H. Size"), Shown::Offset, None, false},
    {Param::vSiz, WINDOW_TEXT("V. Size"), Shown::Offset, None, false},
    {Param::zhPos, WINDOW_TEXT("Zoom H. position"), Shown::Offset, None, false},
    {Param::zvPos, WINDOW_TEXT("Zoom V. position"), Shown::Offset, None, false},
    {Param::zhSiz, WINDOW_TEXT("Zoom H. size"), Shown::ZoomSize, None, false},
    {Param::zvSiz, WINDOW_TEXT("Zoom V. size"), Shown::ZoomSize, None, false},
    // Colour page.
    {Param::blackLevel, WINDOW_TEXT("Black Level"), Shown::BlackLevel, None, false},
    {Param::levelofred, WINDOW_TEXT("Red Level"), Shown::ColourLevel, None, false},
    {Param::levelofgreen, WINDOW_TEXT("Green Level"), Shown::ColourLevel, None, false},
    {Param::levelofbleu, WINDOW_TEXT("Blue Level"), Shown::ColourLevel, None, false},
    // Image page and its anti-flicker page.
    {Param::oasp, WINDOW_TEXT("Under/Over Scan"), Shown::Choice, ScanModes, false},
    {Param::antiflicker, WINDOW_TEXT("Anti-Flicker Level :"), Shown::Number, None, false},
    {Param::hsmooth, WINDOW_TEXT("Horizontal Smooth"), Shown::Choice, OffOn, false},
    // Input page.
    {Param::rgbi, WINDOW_TEXT("Computer Input"), Shown::Choice, Inputs, false},
    {Param::loadingentry, WINDOW_TEXT("H. Sync Load"), Shown::Choice, Loads, false},
    {Param::possentrysog, WINDOW_TEXT("SOG Input"), Shown::Choice, NoYes, false},
    // Output page.
    {Param::formatimage, WINDOW_TEXT("Output Standard"), Shown::Choice, OutputStandards, OnAir},
    {Param::genlockwanted, WINDOW_TEXT("Output Rate"), Shown::Choice, OutputRates, OnAir},
    {Param::outsignal, WINDOW_TEXT("RGB/YUV Output"), Shown::Choice, OutputSignals, OnAir},
    {Param::numberexitaim, WINDOW_TEXT("Color Test Pattern"), Shown::Choice, NoYes, OnAir},
    // Genlock page.
    {Param::alighorgenlock, WINDOW_TEXT("H. Phase"), Shown::Phase, None, false},
    {Param::glkscp, WINDOW_TEXT("Subcarrier Phase"), Shown::SubcarrierPhase, None, false},
    {Param::chgtgensig, WINDOW_TEXT("Genlock Sync. Load"), Shown::Choice, Loads, false},
    // The tool bar's button and the Controls menu's item.
    {Param::freeze, WINDOW_TEXT("Freeze"), Shown::Number, None, OnAir},
};
// clang-format on
#undef WINDOW_TEXT

const SettingText* textsOf(int index) {
    for (const SettingText& t : Texts)
        if (t.index == index)
            return &t;
    return nullptr;
}

QString windowText(const char* text) {
    return QCoreApplication::translate("TForm1", text);
}

// x with exactly `decimals` decimals: the magnitude rounded half away from
// zero, a "-" whenever x is negative (also when every digit is 0), "."
// whatever the regional settings.
QString fixedText(long double x, int decimals) {
    const long double scale = std::pow(10.0L, decimals);
    QString digits = QString::number(qint64(std::round(std::fabs(x) * scale)));
    if (decimals > 0) {
        digits = digits.rightJustified(decimals + 1, QLatin1Char('0'));
        digits.insert(digits.size() - decimals, QLatin1Char('.'));
    }
    return x < 0 ? QLatin1Char('-') + digits : digits;
}

// Every property of the converter is written before each use.
QString levelText(TConversion_V2& conversion, const LevelScale& scale, int value) {
    conversion.ValInit_MinDrv = scale.minDrv;
    conversion.ValInit_MaxDrv = scale.maxDrv;
    conversion.ValInit_MinCaption = scale.minCaption;
    conversion.ValInit_MaxCaption = scale.maxCaption;
    conversion.vNumTotal = scale.total;
    conversion.vNumAfterFloat = scale.decimals;
    conversion.vTypeArrondi = Arr_VsPlusInf;
    QString caption;
    conversion.ValPosDrvToCaption(value, caption);
    return caption;
}

} // namespace

namespace SettingTexts {

// The constants are written out (not 400/255 and so on): the texts are those
// of these exact factors.
QString offsetText(int v) {
    return QString::number(qint64(v) - 128);
}

QString zoomSizeText(int v) {
    return fixedText(v * 1.56862745098L + 100, 0) + QLatin1Char('%');
}

QString phaseText(int v) {
    return fixedText(v * 0.02519685L - 1.6L, 1) + QStringLiteral("us");
}

QString subcarrierPhaseText(int v) {
    return fixedText(v / 0.7083333L, 0) + QChar(0x00B0);
}

QString caption(int index) {
    const SettingText* t = textsOf(index);
    return t ? windowText(t->caption) : QString();
}

QStringList choices(int index) {
    QStringList texts;
    if (const SettingText* t = textsOf(index))
        for (const char* choice : t->choices)
            texts << windowText(choice);
    return texts;
}

QString choice(int index, int value) {
    const SettingText* t = textsOf(index);
    if (t && value >= 0 && std::size_t(value) < t->choices.size())
        return windowText(t->choices[std::size_t(value)]);
    return QString::number(value);
}

QString valueText(int index, int value, TConversion_V2& converter) {
    const SettingText* t = textsOf(index);
    switch (t ? t->shown : Shown::Number) {
    case Shown::Number:
        return QString::number(value);
    case Shown::Choice:
        return choice(index, value);
    case Shown::Offset:
        return offsetText(value);
    case Shown::ZoomSize:
        return zoomSizeText(value);
    case Shown::Phase:
        return phaseText(value);
    case Shown::SubcarrierPhase:
        return subcarrierPhaseText(value);
    case Shown::BlackLevel:
        return levelText(converter, BlackLevelScale, value);
    case Shown::ColourLevel:
        return levelText(converter, ColourLevelScale, value);
    }
    Q_UNREACHABLE();
}

QString valueText(int index, int value) {
    TConversion_V2 converter;
    return valueText(index, value, converter);
}

bool onAir(int index) {
    const SettingText* t = textsOf(index);
    return t && t->onAir;
}

QString name(int index) {
    const QString shown = caption(index);
    if (shown.isEmpty())
        return CommandTable::propertyName(index);
    QString plain = shown.simplified();
    while (plain.endsWith(QLatin1Char(':')))
        plain = plain.chopped(1).trimmed();
    return plain;
}

QString readable(int index, quint32 value) {
    if (value > ParameterSettings::maximum(index))
        return QCoreApplication::translate("SettingTexts", "out of range (%1)").arg(value);
    if (!textsOf(index)) // a reported value, which may take all 32 bits
        return QString::number(value);
    return valueText(index, int(value)).simplified();
}

QString changeLine(int index, quint32 from, quint32 to) {
    return QCoreApplication::translate("SettingTexts", "%1: %2 → %3")
        .arg(name(index), readable(index, from), readable(index, to));
}

} // namespace SettingTexts
