// SPDX-License-Identifier: GPL-3.0-or-later
// The value texts of the main window, TConversion_V2 and the table lookups.
#include "Conversion_V2.h"
#include "Errors.h"
#include "MessageBoxAnswer.h"
#include "UnitRR_UTILS.h"
#include "Unit_Orbex.h"

#include <QApplication>
#include <QMessageBox>
#include <array>
#include <climits>
#include <gtest/gtest.h>

namespace {

// ---- the four converters of the main window --------------------------------

using Converter = QString (TForm1::*)(int) const;
// name only labels the failure message. convert points to one of the const int-to-text members,
// called on a new TForm1 for each case.
struct ConverterCase {
    const char* name;
    Converter convert;
    int value;
    QString text;
};

class ConverterTexts : public ::testing::TestWithParam<ConverterCase> {};

TEST_P(ConverterTexts, WritesTheValueText) {
    TForm1 form;
    const ConverterCase& c = GetParam();
    EXPECT_EQ((form.*c.convert)(c.value), c.text) << c.name << " of " << c.value;
}

// U+00B0, the degree sign appended by the 0 to 360 converter.
const QString deg = QString(QChar(0x00B0));

// 128a127 subtracts 128. 100a500 spreads 0..255 over 100..500, about 1.569 a step, rounded to
// nearest: 1 gives 101.57, shown as 102, and 128 gives 300.78, shown as 301. 0_360 uses about
// 1.412 a step: 2 gives 2.82, shown as 3, and 127 gives 179.3, shown as 179. In 16a16 the negative
// side keeps its sign even when the value rounds to zero, so 62 and 63 both give -0.0.
INSTANTIATE_TEST_SUITE_P(
    Converters, ConverterTexts,
    ::testing::Values(ConverterCase{"128a127", &TForm1::convscrolltostr_128a127, 0, "-128"},
                      ConverterCase{"128a127", &TForm1::convscrolltostr_128a127, 128, "0"},
                      ConverterCase{"128a127", &TForm1::convscrolltostr_128a127, 255, "127"},
                      ConverterCase{"100a500", &TForm1::convscrolltostr100a500, 0, "100%"},
                      ConverterCase{"100a500", &TForm1::convscrolltostr100a500, 1, "102%"},
                      ConverterCase{"100a500", &TForm1::convscrolltostr100a500, 2, "103%"},
                      ConverterCase{"100a500", &TForm1::convscrolltostr100a500, 127, "299%"},
                      ConverterCase{"100a500", &TForm1::convscrolltostr100a500, 128, "301%"},
                      ConverterCase{"100a500", &TForm1::convscrolltostr100a500, 255, "500%"},
                      ConverterCase{"16a16", &TForm1::convscrolltostr_16a16, 0, "-1.6us"},
                      ConverterCase{"16a16", &TForm1::convscrolltostr_16a16, 1, "-1.6us"},
                      ConverterCase{"16a16", &TForm1::convscrolltostr_16a16, 2, "-1.5us"},
                      ConverterCase{"16a16", &TForm1::convscrolltostr_16a16, 62, "-0.0us"},
                      ConverterCase{"16a16", &TForm1::convscrolltostr_16a16, 63, "-0.0us"},
                      ConverterCase{"16a16", &TForm1::convscrolltostr_16a16, 64, "0.0us"},
                      ConverterCase{"16a16", &TForm1::convscrolltostr_16a16, 65, "0.0us"},
                      ConverterCase{"16a16", &TForm1::convscrolltostr_16a16, 126, "1.6us"},
                      ConverterCase{"16a16", &TForm1::convscrolltostr_16a16, 127, "1.6us"},
                      ConverterCase{"0_360", &TForm1::conscrollglkscp_0_360, 0, "0" + deg},
                      ConverterCase{"0_360", &TForm1::conscrollglkscp_0_360, 1, "1" + deg},
                      ConverterCase{"0_360", &TForm1::conscrollglkscp_0_360, 2, "3" + deg},
                      ConverterCase{"0_360", &TForm1::conscrollglkscp_0_360, 127, "179" + deg},
                      ConverterCase{"0_360", &TForm1::conscrollglkscp_0_360, 128, "181" + deg},
                      ConverterCase{"0_360", &TForm1::conscrollglkscp_0_360, 254, "359" + deg},
                      ConverterCase{"0_360", &TForm1::conscrollglkscp_0_360, 255, "360" + deg}));

// The texts never follow the regional settings.
TEST(ConverterTexts, UseAFullStopWhateverTheLocale) {
    // The default locale is saved first and restored after an EXPECT, which does not abort, so
    // later tests keep the original locale even if this check fails. German writes a decimal
    // comma, so '-1.5us' shows the converter formats with a full stop regardless.
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    TForm1 form;
    EXPECT_EQ(form.convscrolltostr_16a16(2), "-1.5us");
    QLocale::setDefault(previous);
}

// ---- TConversion_V2 ---------------------------------------------------------

struct Mapping {
    // Mirrors the TConversion_V2 fields: driver range, caption range, total significant digits,
    // digits after the point, and rounding mode.
    qint32 minDrv, maxDrv, minCap, maxCap;
    quint8 total, decimals;
    TArrondi rounding;
};

// Sets all seven fields, so a reused converter keeps nothing from an earlier configuration;
// CaptionToDriverValue relies on this.
void configure(TConversion_V2& c, const Mapping& m) {
    c.ValInit_MinDrv = m.minDrv;
    c.ValInit_MaxDrv = m.maxDrv;
    c.ValInit_MinCaption = m.minCap;
    c.ValInit_MaxCaption = m.maxCap;
    c.vNumTotal = m.total;
    c.vNumAfterFloat = m.decimals;
    c.vTypeArrondi = m.rounding;
}

// Starts from 'unchanged', so a call that writes nothing shows up as a mismatch and cannot pass on
// an empty text.
QString caption(const Mapping& m, int value) {
    TConversion_V2 c;
    configure(c, m);
    QString text = QStringLiteral("unchanged");
    c.ValPosDrvToCaption(value, text);
    return text;
}

struct CaptionCase {
    const char* name;
    Mapping mapping;
    int value;
    QString text;
};

class CaptionTexts : public ::testing::TestWithParam<CaptionCase> {};

TEST_P(CaptionTexts, MapsTheDriverValue) {
    const CaptionCase& c = GetParam();
    EXPECT_EQ(caption(c.mapping, c.value), c.text) << c.name << " of " << c.value;
}

// Driver 0..128 onto -64..63 is a slope of 127/128 with ceiling rounding. 64 gives -0.5, rounded
// up to 0. 63 gives -1.49, rounded up to -1. 127 gives 62.008, rounded up to 63, the same as 128.
constexpr Mapping BlackLevel{0, 128, -64, 63, 2, 0, Arr_VsPlusInf};
// The slope is exactly 1, so driver 128 is caption 0.
constexpr Mapping ColourLevel{0, 255, -128, 127, 3, 0, Arr_VsPlusInf};
// Slope 2.5 and -2.5: odd driver values fall on halves.
constexpr Mapping Up{0, 2, 0, 5, 3, 0, Arr_IDONTCARE};
// Up maps 1 to 2.5 and 3 to 7.5, beyond the driver range yet still computed; Down maps 1 to -2.5.
// Half to even gives 2, 8 and -2. Toward zero gives 7 and -2. Ceiling gives 3 and -2. Floor gives
// 7 and -3.
constexpr Mapping Down{0, 2, 0, -5, 3, 0, Arr_IDONTCARE};

// 0..1000 shown as 0..1 with 2 digits and 1 decimal.
constexpr Mapping Thousandths{0, 1000, 0, 1, 2, 1, Arr_IDONTCARE};

// Takes the mapping by value, so the shared constants stay unchanged.
Mapping with(Mapping m, TArrondi rounding) {
    m.rounding = rounding;
    return m;
}

// Equal driver ends, or an all-zero fresh converter, give '0' whatever the value. 'significant
// digits' takes 1/3 to two significant digits, 0.33, then pads to four decimals. For Thousandths,
// 149 is 0.149, rounded once to one decimal, giving 0.1.
INSTANTIATE_TEST_SUITE_P(
    Conversion, CaptionTexts,
    ::testing::Values(
        CaptionCase{"black", BlackLevel, 0, "-64"}, CaptionCase{"black", BlackLevel, 1, "-63"},
        CaptionCase{"black", BlackLevel, 63, "-1"}, CaptionCase{"black", BlackLevel, 64, "0"},
        CaptionCase{"black", BlackLevel, 127, "63"}, CaptionCase{"black", BlackLevel, 128, "63"},
        CaptionCase{"colour", ColourLevel, 0, "-128"}, CaptionCase{"colour", ColourLevel, 128, "0"},
        CaptionCase{"colour", ColourLevel, 255, "127"},
        CaptionCase{"same ends", {5, 5, -3, 9, 2, 1, Arr_VsPair}, 1000, "0"},
        CaptionCase{"fresh", {0, 0, 0, 0, 0, 0, Arr_IDONTCARE}, 77, "0"},
        CaptionCase{"half to even", with(Up, Arr_VsPair), 1, "2"},
        CaptionCase{"half to even", with(Up, Arr_VsPair), 3, "8"},
        CaptionCase{"toward zero", with(Up, Arr_VsZero), 3, "7"},
        CaptionCase{"ceiling", with(Up, Arr_VsPlusInf), 1, "3"},
        CaptionCase{"floor", with(Up, Arr_VsMoinsInf), 3, "7"},
        CaptionCase{"negative half to even", with(Down, Arr_VsPair), 1, "-2"},
        CaptionCase{"negative toward zero", with(Down, Arr_VsZero), 1, "-2"},
        CaptionCase{"negative ceiling", with(Down, Arr_VsPlusInf), 1, "-2"},
        CaptionCase{"negative floor", with(Down, Arr_VsMoinsInf), 1, "-3"},
        CaptionCase{"no rounding, decimals", {0, 2, 0, 5, 3, 1, Arr_IDONTCARE}, 1, "2.5"},
        CaptionCase{"significant digits", {0, 3, 0, 1, 2, 4, Arr_IDONTCARE}, 1, "0.3300"},
        // Rounded once, at the decimals here: 0.149 is not 0.15 and then 0.2.
        CaptionCase{"rounded once", Thousandths, 149, "0.1"},
        CaptionCase{"rounded once", Thousandths, 949, "0.9"},
        CaptionCase{"rounded once", Thousandths, 951, "1.0"}));

// A default-built converter starts with zero ranges and Arr_IDONTCARE, the state the 'fresh' case
// above relies on.
TEST(Conversion, AFreshInstanceHoldsZerosAndNoRounding) {
    TConversion_V2 c;
    EXPECT_EQ(c.ValInit_MinDrv, 0);
    EXPECT_EQ(c.ValInit_MaxDrv, 0);
    EXPECT_EQ(c.ValInit_MinCaption, 0);
    EXPECT_EQ(c.ValInit_MaxCaption, 0);
    EXPECT_EQ(c.vNumTotal, 0);
    EXPECT_EQ(c.vNumAfterFloat, 0);
    EXPECT_EQ(c.vTypeArrondi, Arr_IDONTCARE);
}

// Each case overflows a different 32-bit difference: INT_MIN minus 1 on the driver side, INT_MIN
// minus 1 on the caption side, and INT_MAX minus -10. The call must throw EIntOverflow before it
// touches the caption text.
TEST(Conversion, OverflowInTheDifferencesRaisesAndLeavesTheCaption) {
    const std::array<std::pair<Mapping, int>, 3> cases = {{
        {{INT_MIN, 1, 0, 10, 3, 0, Arr_VsPair}, 0},    // MinDrv - MaxDrv
        {{0, 10, INT_MIN, 1, 3, 0, Arr_VsPair}, 0},    // MinCap - MaxCap
        {{-10, 10, 0, 10, 3, 0, Arr_VsPair}, INT_MAX}, // Value - MinDrv
    }};
    // A new converter per case, so nothing from an earlier mapping carries over.
    for (const auto& [mapping, value] : cases) {
        TConversion_V2 c;
        configure(c, mapping);
        QString text = QStringLiteral("unchanged");
        EXPECT_THROW(c.ValPosDrvToCaption(value, text), EIntOverflow);
        EXPECT_EQ(text, "unchanged");
    }
}

TEST(Conversion, ARoundedValueBeyond32BitsIsARangeError) {
    // Slope 2^31 - 1, three steps: far past what a 32-bit ceiling can hold.
    TConversion_V2 c;
    // INT_MAX times 3 is about 6.44 billion, above what 32 bits hold, so the ceiling result raises
    // ERangeError.
    configure(c, {0, 1, 0, INT_MAX, 18, 0, Arr_VsPlusInf});
    QString text;
    EXPECT_THROW(c.ValPosDrvToCaption(3, text), ERangeError);
}

// ValCaptionToDrv inverts the mapping: with ColourLevel, caption 0 is driver 128, -128 is driver
// 0, and 127 is driver 255.
TEST(Conversion, CaptionToDriverValue) {
    TConversion_V2 c;
    configure(c, ColourLevel);
    EXPECT_EQ(c.ValCaptionToDrv(0), 128);
    EXPECT_EQ(c.ValCaptionToDrv(-128), 0);
    EXPECT_EQ(c.ValCaptionToDrv(127), 255);
    // Outside the shown range: the middle, -0.5, written as -1.
    EXPECT_EQ(c.ValCaptionToDrv(500), 127);

    // With equal caption ends, the caption value maps to driver 0.
    configure(c, {0, 10, 4, 4, 3, 0, Arr_IDONTCARE});
    EXPECT_EQ(c.ValCaptionToDrv(4), 0);

    // 60.47 rounds to 60, not to 60.5 first and then to 61.
    configure(c, {0, 128, -64, 63, 3, 0, Arr_VsPlusInf});
    // (-4 + 64) times 128/127 is 60.47.
    EXPECT_EQ(c.ValCaptionToDrv(-4), 60);

    // Too few significant digits for the result: not an integer text.
    configure(c, {0, 255, -128, 127, 2, 0, Arr_IDONTCARE});
    // The result, 128, needs three digits; with only two allowed, the conversion raises
    // EConvertError.
    EXPECT_THROW(c.ValCaptionToDrv(0), EConvertError);

    configure(c, {INT_MIN, 0, 0, 100, 3, 0, Arr_IDONTCARE});
    // INT_MIN as the lower driver end overflows the driver difference, 0 minus INT_MIN.
    EXPECT_THROW(c.ValCaptionToDrv(50), EIntOverflow);
}

// ---- table lookups ----------------------------------------------------------

constexpr std::array<int, 2> DeviceTypes = {64, 65};
constexpr std::array<int, 2> OutputRates = {0, 1};

// TabIndexOf returns the first matching index, or -1 for a miss or an empty span. TabFind returns
// whether it found the value and writes the same index, -1 on a miss, overwriting what the
// variable held.
TEST(TableLookups, IndexOfAndFind) {
    EXPECT_EQ(TabIndexOf(65, DeviceTypes), 1);
    EXPECT_EQ(TabIndexOf(64, DeviceTypes), 0);
    EXPECT_EQ(TabIndexOf(0, DeviceTypes), -1);
    EXPECT_EQ(TabIndexOf(1, std::span<const int>{}), -1);

    constexpr std::array<int, 3> repeated = {7, 9, 9};
    EXPECT_EQ(TabIndexOf(9, repeated), 1); // the first match

    int index = 42;
    EXPECT_TRUE(TabFind(64, DeviceTypes, index));
    EXPECT_EQ(index, 0);
    EXPECT_TRUE(TabFind(9, repeated, index));
    EXPECT_EQ(index, 1);
    index = 42;
    EXPECT_FALSE(TabFind(66, DeviceTypes, index));
    EXPECT_EQ(index, -1);
}

// Within range, TabValueAt returns the element and opens no dialog, as shown by there being no
// active modal widget.
TEST(TableLookups, ValueAtInsideTheTableAsksNothing) {
    EXPECT_EQ(TabValueAt(1, OutputRates), 1);
    EXPECT_EQ(TabValueAt(0, OutputRates), 0);
    EXPECT_EQ(TabValueAt(1, DeviceTypes), 65);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// 2, -1 and INT_MIN all fall outside the table. Each must return 0 and show a warning box with a
// single OK button, which MessageBoxAnswer clicks so the modal box does not block the test.
TEST(TableLookups, ValueAtOutsideTheTableWarnsAndGivesZero) {
    for (int index : {2, -1, INT_MIN}) {
        MessageBoxAnswer answer(MessageBoxAnswer::click(QStringLiteral("OK")));
        EXPECT_EQ(TabValueAt(index, DeviceTypes), 0) << index;
        EXPECT_TRUE(answer.seen().shown);
        EXPECT_EQ(answer.seen().text, "ItemIndex out about Tab: 0 will be send");
        EXPECT_EQ(answer.seen().icon, QMessageBox::Warning);
        EXPECT_EQ(answer.seen().buttonTexts, QStringList{"OK"});
    }
}

} // namespace
