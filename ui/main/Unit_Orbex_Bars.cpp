// SPDX-License-Identifier: GPL-3.0-or-later
#include "Unit_Orbex.h"

#include "AccessibleControls.h"
#include "BarValueDialog.h"
#include "Errors.h"
#include "Orbex_d.h"
#include "ParameterIndex.h"
#include "ParameterSettings.h"
#include "ScrollBar.h"
#include "SettingTexts.h"

#include <QLabel>

namespace {

namespace Param = ParameterIndex;

using F = TForm1;
using Scroll = void (TForm1::*)(QObject* Sender, TScrollCode ScrollCode, int& ScrollPos);

// A scroll bar bound to a driver property: where it lies, its steps, its
// value label, the property and the form's handlers. The range is the
// setting's (OrbexSettings.h), the change event the property's, the caption
// and the value's text the setting's (SettingTexts).
struct BoundBarRow {
    TScrollBar* TForm1::*bar;
    const char* barName;
    QWidget* TForm1::*parent;
    Qt::Orientation orientation;
    int left, top, width, height;
    int largeChange, start;
    QLabel* TForm1::*label;
    const char* labelName;
    int parameter;
    Scroll scroll;
    void (TForm1::*change)();
};

constexpr auto H = Qt::Horizontal;
constexpr auto V = Qt::Vertical;

// Position page: Panel1 holds the picture's position and size, Panel2 the
// zoom window's. Colour page: black level on the left, colours on the right.
// clang-format off
const BoundBarRow BoundBars[] = {
    {&F::ScrollBar1, "ScrollBar1", &F::Panel1, H, 44, 152, 121, 21, 10, 128,
     &F::Label_Hpos, "Label_Hpos", Param::hPos,
     &F::ScrollBar1Scroll, &F::Orbex_DHPOSchange},
    {&F::ScrollBar3, "ScrollBar3", &F::Panel1, V, 44, 32, 17, 121, 10, 128,
     &F::Label_Vpos, "Label_Vpos", Param::vPos,
     &F::ScrollBar3Scroll, &F::Orbex_DVPOSchange},
    {&F::ScrollBar2, "ScrollBar2", &F::Panel1, H, 224, 152, 121, 21, 10, 128,
     &F::Label_Hsize, "Label_Hsize", Param::hSiz,
     &F::ScrollBar2Scroll, &F::Orbex_DHSIZchange},
    {&F::ScrollBar4, "ScrollBar4", &F::Panel1, V, 224, 32, 17, 121, 10, 128,
     &F::Label_Vsize, "Label_Vsize", Param::vSiz,
     &F::ScrollBar4Scroll, &F::Orbex_DVSIZchange},
    {&F::ScrollBar5, "ScrollBar5", &F::Panel2, H, 44, 144, 121, 21, 10, 128,
     &F::label_Zhpos, "label_Zhpos", Param::zhPos,
     &F::ScrollBar5Scroll, &F::Orbex_DZHPOSchange},
    {&F::ScrollBar7, "ScrollBar7", &F::Panel2, V, 44, 23, 17, 121, 10, 128,
     &F::Label_zvpos, "Label_zvpos", Param::zvPos,
     &F::ScrollBar7Scroll, &F::Orbex_DZVPOSchange},
    {&F::ScrollBar6, "ScrollBar6", &F::Panel2, H, 224, 144, 121, 21, 10, 0,
     &F::label_Zhsize, "label_Zhsize", Param::zhSiz,
     &F::ScrollBar6Scroll, &F::Orbex_DZHSIZchange},
    {&F::ScrollBar8, "ScrollBar8", &F::Panel2, V, 224, 23, 17, 121, 10, 0,
     &F::Label_zvsize, "Label_zvsize", Param::zvSiz,
     &F::ScrollBar8Scroll, &F::Orbex_DZVSIZchange},
    {&F::ScrollBarBlackLevel, "ScrollBarBlackLevel", &F::TabSheet_color, H, 8, 84, 121, 21, 10, 64,
     &F::Label_blkl, "Label_blkl", Param::blackLevel,
     &F::ScrollBarBlackLevelScroll, &F::Orbex_DBLKLVchange},
    {&F::ScrollBar10, "ScrollBar10", &F::TabSheet_color, H, 192, 24, 121, 21, 10, 128,
     &F::Label_redlvl, "Label_redlvl", Param::levelofred,
     &F::ScrollBar10Scroll, &F::Orbex_DRLVchange},
    {&F::ScrollBar11, "ScrollBar11", &F::TabSheet_color, H, 192, 78, 121, 21, 10, 128,
     &F::Label_grenlvl, "Label_grenlvl", Param::levelofgreen,
     &F::ScrollBar11Scroll, &F::Orbex_DGLVchange},
    {&F::ScrollBar12, "ScrollBar12", &F::TabSheet_color, H, 192, 132, 121, 21, 10, 128,
     &F::Label_bluelvl, "Label_bluelvl", Param::levelofbleu,
     &F::ScrollBar12Scroll, &F::Orbex_DBLVchange},
    // Genlock page.
    {&F::ScrollBar_genlock, "ScrollBar_genlock", &F::TabSheet_GenLock, H, 96, 88, 145, 21, 1, 63,
     &F::Label_gen, "Label_gen", Param::alighorgenlock,
     &F::ScrollBar_genlockScroll, &F::Orbex_DGLKHPHchange},
    {&F::ScrollBar_subcarries_phase, "ScrollBar_subcarries_phase", &F::TabSheet_GenLock, H, 96, 184, 145, 21, 1, 127,
     &F::label_sous_porteuse, "label_sous_porteuse", Param::glkscp,
     &F::ScrollBar_subcarries_phaseScroll, &F::Orbex_DGLKSCPchange},
};
// clang-format on

const BoundBarRow& rowOf(TScrollBar* TForm1::*bar) {
    for (const BoundBarRow& row : BoundBars)
        if (row.bar == bar)
            return row;
    Q_UNREACHABLE();
}

// The value label's text for a device value; the levels through the window's converter.
QString valueText(const TForm1& form, const BoundBarRow& row, int value) {
    return SettingTexts::valueText(row.parameter, value, *form.Conversion_V2);
}

constexpr int CaptionHeight = 16; // at least; more when the type needs it
constexpr int CaptionGap = 2;
constexpr int ValueGap = 8;
constexpr int ValueMargin = 4;

} // namespace

// A horizontal bar has its caption below it, a vertical one above it; the
// value label follows the caption on the same line.
void TForm1::createBoundBars(QWidget* TForm1::*parent) {
    for (const BoundBarRow& row : BoundBars) {
        if (row.parent != parent)
            continue;
        QWidget* page = this->*parent;
        auto* bar = new TScrollBar(row.orientation, page);
        bar->setObjectName(QLatin1String(row.barName));
        bar->setGeometry(row.left, row.top, row.width, row.height);
        const int max = checkedInt(ParameterSettings::maximum(row.parameter));
        bar->setMax(max);
        bar->setLargeChange(row.largeChange);
        bar->setPosition(row.start);
        this->*row.bar = bar;

        auto* caption = new QLabel(SettingTexts::caption(row.parameter), page);
        caption->adjustSize();
        const int captionHeight = qMax(CaptionHeight, caption->height());
        const int captionTop = row.orientation == Qt::Horizontal
                                   ? row.top + row.height + CaptionGap
                                   : row.top - captionHeight - CaptionGap;
        caption->setGeometry(row.left, captionTop, caption->width(), captionHeight);
        auto* value = new QLabel(QStringLiteral("...."), page);
        value->setObjectName(QLatin1String(row.labelName));
        // As wide as the widest value it shows: those of the range's ends.
        const QFontMetrics metrics = value->fontMetrics();
        int valueWidth = metrics.horizontalAdvance(value->text());
        for (int end : {0, max})
            valueWidth = qMax(valueWidth, metrics.horizontalAdvance(valueText(*this, row, end)));
        value->setGeometry(caption->geometry().right() + ValueGap, captionTop,
                           valueWidth + ValueMargin, captionHeight);
        this->*row.label = value;
        const BarText text = [this, &row](int v) { return valueText(*this, row, v); };
        AccessibleControls::describeBar(bar, caption->text(), value, text);
        BarValueDialog::offerOn(bar, caption->text(), text);

        bar->OnScroll = [this, scroll = row.scroll](QObject* sender, TScrollCode code, int& pos) {
            ErrorReport::guarded([&] { (this->*scroll)(sender, code, pos); });
        };
        Orbex_D->changeEvent(row.parameter) = [this, change = row.change](QObject*, int) {
            (this->*change)();
        };
    }
}

// The user's action sends the new position at once. The drag flag (the bar's
// Tag) stays set until the action ends.
void TForm1::boundBarScroll(TScrollBar* TForm1::*bar, TScrollCode ScrollCode, int ScrollPos) {
    Orbex_D->writeValue(rowOf(bar).parameter, ScrollPos);
    (this->*bar)->setTag(ScrollCode == scEndScroll ? 0 : 1);
}

// The device's value: the thumb follows it unless the user is dragging (a
// reply to an earlier position must not pull the thumb back); the label
// always shows it.
void TForm1::boundBarChange(TScrollBar* TForm1::*bar) {
    const BoundBarRow& row = rowOf(bar);
    const int value = checkedInt(Orbex_D->value(row.parameter));
    if ((this->*bar)->Tag() == 0)
        (this->*bar)->setPosition(value);
    (this->*row.label)->setText(valueText(*this, row, value));
}
