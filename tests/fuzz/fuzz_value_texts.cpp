// SPDX-License-Identifier: GPL-3.0-or-later
// Value texts with arbitrary numbers: TConversion_V2, the main window's value
// helpers, the table lookups and the console's value conversions. Errors are
// allowed where the code raises them; a value converted and converted back
// must stay in its range.
#include "Conversion_V2.h"
#include "FuzzSupport.h"
#include "UnitRR_UTILS.h"
#include "Unit_Orbex.h"
#include "ValueConversions.h"

#include <QLocale>
#include <algorithm>
#include <fuzzer/FuzzedDataProvider.h>
#include <vector>

using FuzzSupport::require;

namespace {

// The number a value text shows; nothing for the scientific form.
std::optional<double> shownNumber(QString text) {
    text.replace(QLocale().decimalPoint(), QStringLiteral("."));
    bool ok = false;
    const double number = text.toDouble(&ok);
    // Text that does not parse, or that holds an 'E' (the scientific form), gives nothing, and the
    // range check below then passes without looking at it.
    return ok && !text.contains(u'E') ? std::optional(number) : std::nullopt;
}

// Inclusive range test that takes its bounds in either order, since the fuzzed minimum may lie
// above the maximum: within(5, 10, 0) is true.
bool within(qint64 value, qint64 a, qint64 b) {
    return value >= std::min(a, b) && value <= std::max(a, b);
}

void conversion(FuzzedDataProvider& input) {
    TConversion_V2 c;
    c.ValInit_MinDrv = input.ConsumeIntegral<qint32>();
    c.ValInit_MaxDrv = input.ConsumeIntegral<qint32>();
    c.ValInit_MinCaption = input.ConsumeIntegral<qint32>();
    c.ValInit_MaxCaption = input.ConsumeIntegral<qint32>();
    // The rounding mode is drawn only among the enum's values, from 0 up to Arr_VsMoinsInf.
    c.vTypeArrondi = TArrondi(input.ConsumeIntegralInRange(0, int(Arr_VsMoinsInf)));
    c.vNumTotal = input.ConsumeIntegral<quint8>();
    c.vNumAfterFloat = input.ConsumeIntegral<quint8>();
    const int value = input.ConsumeIntegral<qint32>();

    // A sentinel text: if ValPosDrvToCaption throws, the handler below requires that it never
    // wrote the caption.
    QString caption = QStringLiteral("unchanged");
    try {
        c.ValPosDrvToCaption(value, caption);
        // Only a driver value inside a driver range of nonzero width is checked; any other value
        // may show any text, as long as nothing crashes.
        if (c.ValInit_MinDrv != c.ValInit_MaxDrv &&
            within(value, c.ValInit_MinDrv, c.ValInit_MaxDrv)) {
            const auto shown = shownNumber(caption);
            // The slack grows with the caption bounds and is never below 1e-6. Bounds -1000 and
            // 2000 give 1e-6 * 3000 = 0.003, which absorbs the rounding of the shown decimals.
            const double tolerance =
                1e-6 * std::max(1.0, std::abs(double(c.ValInit_MaxCaption)) +
                                         std::abs(double(c.ValInit_MinCaption)));
            require(
                !shown ||
                    (*shown >= std::min(c.ValInit_MinCaption, c.ValInit_MaxCaption) - tolerance &&
                     *shown <= std::max(c.ValInit_MinCaption, c.ValInit_MaxCaption) + tolerance),
                "a driver value in range shows a value in the shown range");
        }
    } catch (const Exception&) {
        require(caption == QStringLiteral("unchanged"), "a failed conversion leaves the text");
    }
    try {
        // The same fuzzed number, now read as a shown value, is converted back. The offset's limit
        // MaxDrv - MinDrv is computed in 64 bits, so opposite-signed extreme bounds cannot
        // overflow int.
        const int offset = c.ValCaptionToDrv(value);
        // Checked only for an increasing caption range; an Exception from either direction is
        // accepted.
        if (c.ValInit_MinCaption < c.ValInit_MaxCaption &&
            within(value, c.ValInit_MinCaption, c.ValInit_MaxCaption))
            require(within(offset, 0, qint64(c.ValInit_MaxDrv) - c.ValInit_MinDrv),
                    "a shown value in range goes back to an offset in the driver's range");
    } catch (const Exception&) {
    }
}

void displayHelpers(FuzzedDataProvider& input) {
    // Built once and shared by every run.
    static const TForm1 form;
    const int v = input.ConsumeIntegral<qint32>();
    // Each helper is paired with the last position of its scroll bar and the range its text must
    // show.
    const struct {
        QString (TForm1::*convert)(int) const;
        int lastPosition; // of the scroll bar that shows it
        double low, high;
    } helpers[] = {
        {&TForm1::convscrolltostr_128a127, 255, -128, 127},
        {&TForm1::convscrolltostr100a500, 255, 100, 500},
        {&TForm1::convscrolltostr_16a16, 127, -1.6, 1.6},
        {&TForm1::conscrollglkscp_0_360, 255, 0, 360},
    };
    for (const auto& helper : helpers) {
        const QString text = (form.*helper.convert)(v);
        // Positions outside 0..lastPosition are still converted, so they must not crash, but their
        // text is not checked.
        if (v < 0 || v > helper.lastPosition)
            continue;
        // Only the leading run of digits, '-' and '.' is parsed, so any text after the number is
        // ignored.
        qsizetype end = 0;
        while (end < text.size() && (text[end].isDigit() || text[end] == u'-' || text[end] == u'.'))
            ++end;
        const double shown = text.left(end).toDouble();
        require(shown >= helper.low && shown <= helper.high, "a scroll position shows in range");
    }
}

void tableLookups(FuzzedDataProvider& input) {
    // The table may be empty, and its values -3..3 against a search value of -4..4 make both hits
    // and misses happen; -4 and 4 always miss.
    std::vector<int> table(input.ConsumeIntegralInRange<std::size_t>(0, 8));
    for (int& element : table)
        element = input.ConsumeIntegralInRange(-3, 3);
    const int value = input.ConsumeIntegralInRange(-4, 4);
    // Starting at -2 catches a TabFind that leaves the index untouched: a miss must set -1.
    int index = -2;
    const bool found = TabFind(value, table, index);
    const auto first = std::find(table.begin(), table.end(), value);
    require(found == (first != table.end()), "TabFind finds exactly the values in the table");
    require(index == (found ? int(first - table.begin()) : -1), "TabFind gives the first place");
    require(TabIndexOf(value, table) == index, "TabIndexOf agrees with TabFind");
    if (found)
        require(TabValueAt(index, table) == value, "the value at the found place is the value");
}

void consoleConversions(FuzzedDataProvider& input) {
    using namespace ValueConversions;
    const quint16 bits = input.ConsumeIntegral<quint16>();
    QString dotted;
    // Builds the bits from the most significant one, with "." after each group of four and "b" at
    // the end; bits 5 give "0000.0000.0000.0101b".
    for (int n = 15; n >= 0; --n)
        dotted += QChar(bits >> n & 1 ? u'1' : u'0') + QString(n % 4 == 0 ? (n ? "." : "b") : "");
    require(bintodec(dotted) == QString::number(bits), "a bit text reads back as its value");
    // fields[n] holds bit 15 - n, so fields[0] is the most significant bit and the separators are
    // skipped.
    const auto fields = bitFields(dotted);
    for (int n = 0; n < 16; ++n)
        require(fields[n] == (bits >> (15 - n) & 1 ? u'1' : u'0'), "bit fields show the bits");

    const QString text = QString::fromUtf8(input.ConsumeRemainingBytesAsString());
    try {
        const QString sum = bintodec(text);
        // A refusal as EConvertError is allowed; otherwise the sum must lie between 0 and 9 *
        // 0xFFFFF.
        require(sum.toLongLong() >= 0 && sum.toLongLong() <= 9 * 0xFFFFF, "a bit sum in range");
    } catch (const EConvertError&) {
    }
    // Called outside any try, so on arbitrary text bitFields must not throw at all.
    bitFields(text);
    try {
        // An integer that was read must read back the same from its decimal text and from "$"
        // followed by hex4.
        const int v = readInteger(text);
        require(readInteger(QString::number(v)) == v, "decimal text reads back");
        require(readInteger(QLatin1Char('$') + hex4(v)) == v, "hexadecimal text reads back");
    } catch (const EConvertError&) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    switch (input.ConsumeIntegralInRange(0, 3)) {
    case 0:
        conversion(input);
        break;
    case 1:
        displayHelpers(input);
        break;
    case 2:
        tableLookups(input);
        break;
    default:
        consoleConversions(input);
        break;
    }
    return 0;
}
