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
    // Number shows the value in decimal; Choice looks the value up in the row's choice list,
    // falling back to the number; each other kind goes through one fixed formula or one level
    // scale in valueText.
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
    // minDrv to maxDrv is the device's range and minCaption to maxCaption the shown one; total and
    // decimals are passed to the converter's vNumTotal and vNumAfterFloat.
    qint32 minDrv, maxDrv, minCaption, maxCaption;
    quint8 total, decimals;
};
// Black level maps the device's 0 to 128 onto -64 to 63; the three colour levels map 0 to 255 onto
// -128 to 127, both with no decimals.
constexpr LevelScale BlackLevelScale{0, 128, -64, 63, 2, 0};
constexpr LevelScale ColourLevelScale{0, 255, -128, 127, 3, 0};

using Choices = std::span<const char* const>;

// The window's texts, untranslated, in its translation context (written out,
// so that the translation tools find them).
constexpr const char* OutputStandards[] = {QT_TRANSLATE_NOOP("TForm1", "NTSC      (59,94 Hz)"),
                                           QT_TRANSLATE_NOOP("TForm1", "PAL         (50      Hz)"),
                                           QT_TRANSLATE_NOOP("TForm1", "NTSC  J  (59,94 Hz)")};
// As in each of these lists, an entry's position is the device value it stands for: choice()
// returns the text of OutputRates[1], "genlock", for value 1.
constexpr const char* OutputRates[] = {QT_TRANSLATE_NOOP("TForm1", "internal"),
                                       QT_TRANSLATE_NOOP("TForm1", "genlock")};
constexpr const char* OutputSignals[] = {QT_TRANSLATE_NOOP("TForm1", "YUV"),
                                         QT_TRANSLATE_NOOP("TForm1", "RGBs"),
                                         QT_TRANSLATE_NOOP("TForm1", "RGsB")};
constexpr const char* ScanModes[] = {QT_TRANSLATE_NOOP("TForm1", "Under Scan"),
                                     QT_TRANSLATE_NOOP("TForm1", "Over   Scan"),
                                     QT_TRANSLATE_NOOP("TForm1", "Zoom")};
constexpr const char* Inputs[] = {QT_TRANSLATE_NOOP("TForm1", "Analog"),
                                  QT_TRANSLATE_NOOP("TForm1", "DVI")};
constexpr const char* Loads[] = {QT_TRANSLATE_NOOP("TForm1", "Hi-Z"),
                                 QT_TRANSLATE_NOOP("TForm1", "75 Ohms")};
constexpr const char* NoYes[] = {QT_TRANSLATE_NOOP("TForm1", "No"),
                                 QT_TRANSLATE_NOOP("TForm1", "Yes")};
constexpr const char* OffOn[] = {QT_TRANSLATE_NOOP("TForm1", "Off"),
                                 QT_TRANSLATE_NOOP("TForm1", "On")};

// One row per parameter the window shows: index is its ParameterIndex number, caption is null for
// the whole-unit commands, choices is filled only for Shown::Choice rows, and onAir feeds onAir().
struct SettingText {
    int index;
    const char* caption;
    Shown shown;
    Choices choices;
    bool onAir;
};

// OnAir names the true of the table's last column; None is the empty span given to rows without
// choices, so choices() returns an empty list for them.
constexpr bool OnAir = true;
constexpr Choices None{};

// clang-format off
constexpr SettingText Texts[] = {
    // Position page, the picture's and the zoom window's.
    {Param::hPos, QT_TRANSLATE_NOOP("TForm1", "H. Pos"), Shown::Offset, None, false},
    {Param::vPos, QT_TRANSLATE_NOOP("TForm1", "V. Pos"), Shown::Offset, None, false},
    {Param::hSiz, QT_TRANSLATE_NOOP("TForm1", "H. Size"), Shown::Offset, None, false},
    {Param::vSiz, QT_TRANSLATE_NOOP("TForm1", "V. Size"), Shown::Offset, None, false},
    {Param::zhPos, QT_TRANSLATE_NOOP("TForm1", "Zoom H. position"), Shown::Offset, None, false},
    {Param::zvPos, QT_TRANSLATE_NOOP("TForm1", "Zoom V. position"), Shown::Offset, None, false},
    {Param::zhSiz, QT_TRANSLATE_NOOP("TForm1", "Zoom H. size"), Shown::ZoomSize, None, false},
    {Param::zvSiz, QT_TRANSLATE_NOOP("TForm1", "Zoom V. size"), Shown::ZoomSize, None, false},
    // Colour page.
    {Param::blackLevel, QT_TRANSLATE_NOOP("TForm1", "Black Level"), Shown::BlackLevel, None, false},
    {Param::levelofred, QT_TRANSLATE_NOOP("TForm1", "Red Level"), Shown::ColourLevel, None, false},
    {Param::levelofgreen, QT_TRANSLATE_NOOP("TForm1", "Green Level"), Shown::ColourLevel, None, false},
    {Param::levelofbleu, QT_TRANSLATE_NOOP("TForm1", "Blue Level"), Shown::ColourLevel, None, false},
    // Image page and its anti-flicker page.
    {Param::oasp, QT_TRANSLATE_NOOP("TForm1", "Under/Over Scan"), Shown::Choice, ScanModes, false},
    {Param::antiflicker, QT_TRANSLATE_NOOP("TForm1", "Anti-Flicker Level :"), Shown::Number, None, false},
    {Param::hsmooth, QT_TRANSLATE_NOOP("TForm1", "Horizontal Smooth"), Shown::Choice, OffOn, false},
    // Input page.
    {Param::rgbi, QT_TRANSLATE_NOOP("TForm1", "Computer Input"), Shown::Choice, Inputs, false},
    {Param::loadingentry, QT_TRANSLATE_NOOP("TForm1", "H. Sync Load"), Shown::Choice, Loads, false},
    {Param::possentrysog, QT_TRANSLATE_NOOP("TForm1", "SOG Input"), Shown::Choice, NoYes, false},
    // Output page.
    {Param::formatimage, QT_TRANSLATE_NOOP("TForm1", "Output Standard"), Shown::Choice, OutputStandards, OnAir},
    {Param::genlockwanted, QT_TRANSLATE_NOOP("TForm1", "Output Rate"), Shown::Choice, OutputRates, OnAir},
    {Param::outsignal, QT_TRANSLATE_NOOP("TForm1", "RGB/YUV Output"), Shown::Choice, OutputSignals, OnAir},
    {Param::numberexitaim, QT_TRANSLATE_NOOP("TForm1", "Color Test Pattern"), Shown::Choice, NoYes, OnAir},
    // Genlock page.
    {Param::alighorgenlock, QT_TRANSLATE_NOOP("TForm1", "H. Phase"), Shown::Phase, None, false},
    {Param::glkscp, QT_TRANSLATE_NOOP("TForm1", "Subcarrier Phase"), Shown::SubcarrierPhase, None, false},
    {Param::chgtgensig, QT_TRANSLATE_NOOP("TForm1", "Genlock Sync. Load"), Shown::Choice, Loads, false},
    // The tool bar's button and the Controls menu's item.
    {Param::freeze, QT_TRANSLATE_NOOP("TForm1", "Freeze"), Shown::Number, None, OnAir},
    // The whole-unit commands of the Controls menu and the preset button: no
    // caption; on air where the output changes (stand-by, the factory values,
    // the picture preset, the stored framing recalled), not for the front
    // panel's lock or the framing stored or erased.
    {Param::STADNBY, nullptr, Shown::Number, None, OnAir},
    {Param::factoryReset, nullptr, Shown::Number, None, OnAir},
    {Param::imageadjust, nullptr, Shown::Number, None, OnAir},
    {Param::remindcenter, nullptr, Shown::Number, None, OnAir},
};
// clang-format on

const SettingText* textsOf(int index) {
    // A linear search returning the first row with this index; null for a parameter not in the
    // table, which every public function treats as no caption, a plain number and not on air.
    for (const SettingText& t : Texts)
        if (t.index == index)
            return &t;
    return nullptr;
}

// Looks the text up in the window's own context, TForm1; Qt returns the untranslated text when the
// catalogue has none.
QString windowText(const char* text) {
    return QCoreApplication::translate("TForm1", text);
}

// x with exactly `decimals` decimals: the magnitude rounded half away from
// zero, a "-" whenever x is negative (also when every digit is 0), "."
// whatever the regional settings.
QString fixedText(long double x, int decimals) {
    // Example: x = -0.04 with 1 decimal: 0.04 × 10 = 0.4 rounds to "0", padded to "00", the point
    // gives "0.0", and the sign gives "-0.0".
    const long double scale = std::pow(10.0L, decimals);
    QString digits = QString::number(qint64(std::round(std::fabs(x) * scale)));
    if (decimals > 0) {
        // Padding keeps a digit before the point: 5 with 2 decimals becomes "005" and then "0.05".
        digits = digits.rightJustified(decimals + 1, QLatin1Char('0'));
        digits.insert(digits.size() - decimals, QLatin1Char('.'));
    }
    return x < 0 ? QLatin1Char('-') + digits : digits;
}

// Every property of the converter is written before each use.
QString levelText(TConversion_V2& conversion, const LevelScale& scale, int value) {
    // A caller may pass one converter to valueText for every label, so each field is set here and
    // no setting of an earlier scale carries over to a different one.
    conversion.ValInit_MinDrv = scale.minDrv;
    conversion.ValInit_MaxDrv = scale.maxDrv;
    conversion.ValInit_MinCaption = scale.minCaption;
    conversion.ValInit_MaxCaption = scale.maxCaption;
    conversion.vNumTotal = scale.total;
    conversion.vNumAfterFloat = scale.decimals;
    conversion.vTypeArrondi = Arr_VsPlusInf;
    QString caption;
    // ValPosDrvToCaption writes its result into caption rather than returning it.
    conversion.ValPosDrvToCaption(value, caption);
    return caption;
}

} // namespace

namespace SettingTexts {

// The constants are written out (not 400/255 and so on): the texts are those
// of these exact factors.
QString offsetText(int v) {
    // Computed in 64 bits, so even the lowest int subtracts without overflow; 140 gives "12" and 0
    // gives "-128".
    return QString::number(qint64(v) - 128);
}

QString zoomSizeText(int v) {
    // 0 gives "100%"; 255 gives 255 × 1.56862745098 + 100 = 499.99999999999, which rounds to
    // "500%".
    return fixedText(v * 1.56862745098L + 100, 0) + QLatin1Char('%');
}

QString phaseText(int v) {
    // 0 gives "-1.6us" and 127 gives 1.59999995, shown "1.6us"; 63 gives -0.0126, shown "-0.0us"
    // because the sign is kept when the digits round to zero.
    return fixedText(v * 0.02519685L - 1.6L, 1) + QStringLiteral("us");
}

QString subcarrierPhaseText(int v) {
    // 127 / 0.7083333 = 179.29 gives "179°"; 255 gives 360.00002, shown "360°".
    return fixedText(v / 0.7083333L, 0) + QChar(0x00B0);
}

// Empty both for a parameter missing from the table and for a row whose caption is null.
QString caption(int index) {
    const SettingText* t = textsOf(index);
    return t && t->caption ? windowText(t->caption) : QString();
}

QStringList choices(int index) {
    QStringList texts;
    if (const SettingText* t = textsOf(index))
        for (const char* choice : t->choices)
            texts << windowText(choice);
    return texts;
}

// A negative value or one past the list's end falls back to the number: choice of oasp with value
// 5 gives "5".
QString choice(int index, int value) {
    const SettingText* t = textsOf(index);
    if (t && value >= 0 && std::size_t(value) < t->choices.size())
        return windowText(t->choices[std::size_t(value)]);
    return QString::number(value);
}

QString valueText(int index, int value, TConversion_V2& converter) {
    const SettingText* t = textsOf(index);
    // A parameter missing from the table is shown as a plain number.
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
    // Every Shown value returns in the switch, so control reaches here only with a value outside
    // the enum.
    Q_UNREACHABLE();
}

QString valueText(int index, int value) {
    // A fresh converter for each call; callers formatting many levels can pass one to the first
    // form instead.
    TConversion_V2 converter;
    return valueText(index, value, converter);
}

bool onAir(int index) {
    const SettingText* t = textsOf(index);
    return t && t->onAir;
}

// Rows with a null caption, and parameters missing from the table, are named by
// CommandTable::propertyName.
QString name(int index) {
    const QString shown = caption(index);
    if (shown.isEmpty())
        return CommandTable::propertyName(index);
    // Example: "Anti-Flicker Level :" stays as it is after simplified(); one pass removes the ":"
    // and trims the blank, giving "Anti-Flicker Level".
    QString plain = shown.simplified();
    while (plain.endsWith(QLatin1Char(':')))
        plain = plain.chopped(1).trimmed();
    return plain;
}

QString readable(int index, quint32 value) {
    // The maximum is checked first, so an out-of-range value is printed as its raw unsigned number
    // and never reaches the int conversion below.
    if (value > ParameterSettings::maximum(index))
        return QCoreApplication::translate("SettingTexts", "out of range (%1)").arg(value);
    // Printed unsigned, because valueText would first cast to int, which turns values above the
    // int range negative.
    if (!textsOf(index)) // a reported value, which may take all 32 bits
        return QString::number(value);
    // Collapsing blanks turns the padded window text "Over   Scan" into "Over Scan".
    return valueText(index, int(value)).simplified();
}

QString changeLine(int index, quint32 from, quint32 to) {
    // Example: oasp changed from 0 to 2 gives "Under/Over Scan: Under Scan → Zoom".
    return QCoreApplication::translate("SettingTexts", "%1: %2 → %3")
        .arg(name(index), readable(index, from), readable(index, to));
}

} // namespace SettingTexts
