// SPDX-License-Identifier: GPL-3.0-or-later
#include "Unit_Orbex.h"

#include "AccessibleControls.h"
#include "BarValueDialog.h"
#include "BoundBars.h"
#include "Conversion_V2.h"
#include "Errors.h"
#include "Orbex_d.h"
#include "ParameterIndex.h"
#include "ParameterSettings.h"
#include "ScrollBar.h"

#include <QLabel>

namespace {

namespace Param = ParameterIndex;

// How a colour level is shown: the driver range mapped onto a signed one.
struct LevelScale {
    qint32 minDrv, maxDrv, minCaption, maxCaption;
    quint8 total, decimals;
};
constexpr LevelScale BlackLevelScale{0, 128, -64, 63, 2, 0};
constexpr LevelScale ColourLevelScale{0, 255, -128, 127, 3, 0};

using F = TForm1;
using Scroll = void (TForm1::*)(QObject* Sender, TScrollCode ScrollCode, int& ScrollPos);
using Text = QString (TForm1::*)(int v) const;

// A scroll bar bound to a driver property: where it lies, its steps, its
// caption and value label, the property and how its value is shown (a text
// helper, or a colour scale through Conversion_V2), and the form's handlers.
// The range is the setting's (OrbexSettings.h), the change event the
// property's.
struct BoundBarRow {
    TScrollBar* TForm1::*bar;
    const char* barName;
    QWidget* TForm1::*parent;
    Qt::Orientation orientation;
    int left, top, width, height;
    int largeChange, start;
    const char* caption; // translatable, in the TForm1 context
    QLabel* TForm1::*label;
    const char* labelName;
    int parameter;
    Text text;
    const LevelScale* scale;
    Scroll scroll;
    void (TForm1::*change)();
};

constexpr auto H = Qt::Horizontal;
constexpr auto V = Qt::Vertical;
const Text Offset = &F::convscrolltostr_128a127;

// Position page: Panel1 holds the picture's position and size, Panel2 the
// zoom window's. Colour page: black level on the left, colours on the right.
// clang-format off
const BoundBarRow BoundBars[] = {
    {&F::ScrollBar1, "ScrollBar1", &F::Panel1, H, 44, 152, 121, 21, 10, 128,
     QT_TRANSLATE_NOOP("TForm1", "H. Pos"), &F::Label_Hpos, "Label_Hpos", Param::hPos, Offset, nullptr,
     &F::ScrollBar1Scroll, &F::Orbex_DHPOSchange},
    {&F::ScrollBar3, "ScrollBar3", &F::Panel1, V, 44, 32, 17, 121, 10, 128,
     QT_TRANSLATE_NOOP("TForm1", "V. Pos"), &F::Label_Vpos, "Label_Vpos", Param::vPos, Offset, nullptr,
     &F::ScrollBar3Scroll, &F::Orbex_DVPOSchange},
    {&F::ScrollBar2, "ScrollBar2", &F::Panel1, H, 224, 152, 121, 21, 10, 128,
     QT_TRANSLATE_NOOP("TForm1", "H. Size"), &F::Label_Hsize, "Label_Hsize", Param::hSiz, Offset, nullptr,
     &F::ScrollBar2Scroll, &F::Orbex_DHSIZchange},
    {&F::ScrollBar4, "ScrollBar4", &F::Panel1, V, 224, 32, 17, 121, 10, 128,
     QT_TRANSLATE_NOOP("TForm1", "V. Size"), &F::Label_Vsize, "Label_Vsize", Param::vSiz, Offset, nullptr,
     &F::ScrollBar4Scroll, &F::Orbex_DVSIZchange},
    {&F::ScrollBar5, "ScrollBar5", &F::Panel2, H, 44, 144, 121, 21, 10, 128,
     QT_TRANSLATE_NOOP("TForm1", "Zoom H. position"), &F::label_Zhpos, "label_Zhpos", Param::zhPos, Offset, nullptr,
     &F::ScrollBar5Scroll, &F::Orbex_DZHPOSchange},
    {&F::ScrollBar7, "ScrollBar7", &F::Panel2, V, 44, 23, 17, 121, 10, 128,
     QT_TRANSLATE_NOOP("TForm1", "Zoom V. position"), &F::Label_zvpos, "Label_zvpos", Param::zvPos, Offset, nullptr,
     &F::ScrollBar7Scroll, &F::Orbex_DZVPOSchange},
    {&F::ScrollBar6, "ScrollBar6", &F::Panel2, H, 224, 144, 121, 21, 10, 0,
     QT_TRANSLATE_NOOP("TForm1", "Zoom H. size"), &F::label_Zhsize, "label_Zhsize", Param::zhSiz, &F::convscrolltostr100a500, nullptr,
     &F::ScrollBar6Scroll, &F::Orbex_DZHSIZchange},
    {&F::ScrollBar8, "ScrollBar8", &F::Panel2, V, 224, 23, 17, 121, 10, 0,
     QT_TRANSLATE_NOOP("TForm1", "Zoom V. size"), &F::Label_zvsize, "Label_zvsize", Param::zvSiz, &F::convscrolltostr100a500, nullptr,
     &F::ScrollBar8Scroll, &F::Orbex_DZVSIZchange},
    {&F::ScrollBarBlackLevel, "ScrollBarBlackLevel", &F::TabSheet_color, H, 8, 84, 121, 21, 10, 64,
     QT_TRANSLATE_NOOP("TForm1", "Black Level"), &F::Label_blkl, "Label_blkl", Param::blackLevel, nullptr, &BlackLevelScale,
     &F::ScrollBarBlackLevelScroll, &F::Orbex_DBLKLVchange},
    {&F::ScrollBar10, "ScrollBar10", &F::TabSheet_color, H, 192, 24, 121, 21, 10, 128,
     QT_TRANSLATE_NOOP("TForm1", "Red Level"), &F::Label_redlvl, "Label_redlvl", Param::levelofred, nullptr, &ColourLevelScale,
     &F::ScrollBar10Scroll, &F::Orbex_DRLVchange},
    {&F::ScrollBar11, "ScrollBar11", &F::TabSheet_color, H, 192, 78, 121, 21, 10, 128,
     QT_TRANSLATE_NOOP("TForm1", "Green Level"), &F::Label_grenlvl, "Label_grenlvl", Param::levelofgreen, nullptr, &ColourLevelScale,
     &F::ScrollBar11Scroll, &F::Orbex_DGLVchange},
    {&F::ScrollBar12, "ScrollBar12", &F::TabSheet_color, H, 192, 132, 121, 21, 10, 128,
     QT_TRANSLATE_NOOP("TForm1", "Blue Level"), &F::Label_bluelvl, "Label_bluelvl", Param::levelofbleu, nullptr, &ColourLevelScale,
     &F::ScrollBar12Scroll, &F::Orbex_DBLVchange},
    // Genlock page.
    {&F::ScrollBar_genlock, "ScrollBar_genlock", &F::TabSheet_GenLock, H, 96, 88, 145, 21, 1, 63,
     QT_TRANSLATE_NOOP("TForm1", "H. Phase"), &F::Label_gen, "Label_gen", Param::alighorgenlock, &F::convscrolltostr_16a16, nullptr,
     &F::ScrollBar_genlockScroll, &F::Orbex_DGLKHPHchange},
    {&F::ScrollBar_subcarries_phase, "ScrollBar_subcarries_phase", &F::TabSheet_GenLock, H, 96, 184, 145, 21, 1, 127,
     QT_TRANSLATE_NOOP("TForm1", "Subcarrier Phase"), &F::label_sous_porteuse, "label_sous_porteuse", Param::glkscp, &F::conscrollglkscp_0_360, nullptr,
     &F::ScrollBar_subcarries_phaseScroll, &F::Orbex_DGLKSCPchange},
};
// clang-format on

const BoundBarRow& rowOf(TScrollBar* TForm1::*bar) {
    for (const BoundBarRow& row : BoundBars)
        if (row.bar == bar)
            return row;
    Q_UNREACHABLE();
}

// Every property of the shared converter is written before each use.
QString levelText(TConversion_V2* conversion, const LevelScale& scale, int value) {
    conversion->ValInit_MinDrv = scale.minDrv;
    conversion->ValInit_MaxDrv = scale.maxDrv;
    conversion->ValInit_MinCaption = scale.minCaption;
    conversion->ValInit_MaxCaption = scale.maxCaption;
    conversion->vNumTotal = scale.total;
    conversion->vNumAfterFloat = scale.decimals;
    conversion->vTypeArrondi = Arr_VsPlusInf;
    QString caption;
    conversion->ValPosDrvToCaption(value, caption);
    return caption;
}

// The value label's text for a device value.
QString valueText(const TForm1& form, const BoundBarRow& row, int value) {
    return row.scale ? levelText(form.Conversion_V2, *row.scale, value) : (form.*row.text)(value);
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

        auto* caption = new QLabel(tr(row.caption), page);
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

const char* boundBarCaption(int parameter) {
    for (const BoundBarRow& row : BoundBars)
        if (row.parameter == parameter)
            return row.caption;
    return nullptr;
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
