// SPDX-License-Identifier: GPL-3.0-or-later
#include "Unit_Orbex.h"

#include "AccessibleControls.h"
#include "BarValueDialog.h"
#include "ChoiceWriter.h"
#include "DriverEvents.h"
#include "Errors.h"
#include "Orbex_d.h"
#include "PageBuilders.h"
#include "ParameterIndex.h"
#include "ScrollBar.h"
#include "SettingTexts.h"
#include "TabSheet.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>

namespace {

QWidget* addPage(QTabWidget* pages, QWidget* page, const char* name, const QString& caption) {
    page->setObjectName(QLatin1String(name));
    pages->addTab(page, caption);
    return page;
}

} // namespace

// Builds the image tab in a fixed order: the over-scan group, the command buttons, the inner tab
// pages, the two position panels with their bound bars, then the anti-flicker page, and only at
// the end the handlers and driver events. The panels must exist before createBoundBars runs,
// because it reads the page through the member pointer it is given.
void TForm1::buildImagePages() {
    namespace Texts = SettingTexts;
    namespace P = ParameterIndex;
    // The three choices stand for the oasp values 0, 1 and 2, the same numbers the click handlers
    // write and Orbex_DOASPchange reads back.
    PAGE_UOVER_SCAN_prev = addGroupBox(TabSheet_Image, "PAGE_UOVER_SCAN_prev",
                                       Texts::caption(P::oasp), QRect(96, 8, 121, 97));
    LMDRadioButton12 = addRadioButton(PAGE_UOVER_SCAN_prev, "LMDRadioButton12",
                                      Texts::choice(P::oasp, 0), QRect(12, 20, 100, 20));
    LMDRadioButton13 = addRadioButton(PAGE_UOVER_SCAN_prev, "LMDRadioButton13",
                                      Texts::choice(P::oasp, 1), QRect(12, 44, 100, 20));
    LMDRadioButton14 = addRadioButton(PAGE_UOVER_SCAN_prev, "LMDRadioButton14",
                                      Texts::choice(P::oasp, 2), QRect(12, 68, 100, 20));
    // This start state is set before the click handlers are attached further down, so it sends
    // nothing to the device.
    LMDRadioButton12->setChecked(true);
    for (QWidget* choice : {LMDRadioButton12, LMDRadioButton13, LMDRadioButton14})
        fitRow({choice});

    // Every command button sits in the same column at x 248 and is 89 by 25; only its top differs.
    const auto addButton = [this](const char* name, const QString& caption, int top) {
        return place(new QPushButton(caption, TabSheet_Image), name, QRect(248, top, 89, 25));
    };
    // Store and Recall are not offered; they stay hidden.
    BitBtn_store = addButton("BitBtn_store", tr("Store"), 8);
    BitBtn_store->hide();
    BitBtn_recall = addButton("BitBtn_recall", tr("Recall"), 40);
    BitBtn_recall->hide();
    // Preset is the one visible button; its click goes through a yes/no confirmation before it
    // writes to the driver.
    BitBtn_preset = addButton("BitBtn_preset", tr("Preset"), 76);

    // Placed below the over-scan group, which ends at 8 + 97 = 105, so the inner tabs start at
    // 112.
    PageControl_image =
        place(new QTabWidget(TabSheet_Image), "PageControl_image", QRect(0, 112, 361, 201));
    TabSheet_position = new TTabSheet;
    // addPage returns a plain QWidget, so the position page is created with its own type first and
    // the returned pointer goes unused.
    addPage(PageControl_image, TabSheet_position, "TabSheet_position", tr("Position"));
    TabSheet_mode = addPage(PageControl_image, new QWidget, "TabSheet_mode", tr("Anti-Flicker"));
    TabSheet_color = addPage(PageControl_image, new QWidget, "TabSheet_color", tr("Color"));
    PageControl_image->setCurrentWidget(TabSheet_position);

    // Panel1 is made last so that it covers Panel2 until the device reports a mode.
    Panel2 = place(new QWidget(TabSheet_position), "Panel2", QRect(-8, -8, 369, 205));
    // Panel1 starts 8 pixels higher than Panel2, matching the bar tops in the table (32 against
    // 23).
    Panel1 = place(new QWidget(TabSheet_position), "Panel1", QRect(-8, -16, 369, 205));
    for (QWidget* panel : {Panel1, Panel2})
        panel->setAutoFillBackground(true);
    // Each call makes only the table rows whose parent is the given page: four picture bars, four
    // zoom bars, then the black level and the three colour levels. The genlock rows are not made
    // here.
    createBoundBars(&TForm1::Panel1);
    createBoundBars(&TForm1::Panel2);
    createBoundBars(&TForm1::TabSheet_color);
    // At their fixed places the captions above the vertical bars would start
    // a few pixels above the page: the panels come down as far as needed, and
    // grow to hold what their type makes wider.
    for (QWidget* panel : {Panel1, Panel2}) {
        // childrenRect is in the panel's coordinates, so adding the panel's y gives the top in
        // page coordinates. For example, Panel1 at y -16 with a vertical bar at 32 and a 16-high
        // caption puts the caption top at 32 - 16 - 2 = 14; above is -16 + 14 = -2, and the panel
        // moves down to y -14.
        const QRect held = panel->childrenRect();
        const int above = panel->y() + held.top();
        if (above < 0)
            panel->move(panel->x(), panel->y() - above);
        // expandedTo only grows the panel, never below 369 by 205. The +1 turns QRect's inclusive
        // right and bottom edges into a width and height.
        panel->resize(panel->size().expandedTo(QSize(held.right() + 1, held.bottom() + 1)));
    }

    // The caption and the value label share one row, fitted with a 6-pixel gap.
    auto* flickerCaption = new QLabel(Texts::caption(P::antiflicker), TabSheet_mode);
    flickerCaption->setGeometry(88, 8, 110, 16);
    Label_lvlantiflick = place(new QLabel(QStringLiteral("0."), TabSheet_mode),
                               "Label_lvlantiflick", QRect(204, 8, 40, 16));
    fitRow({flickerCaption, Label_lvlantiflick}, 6);
    // The range is 0 to 7 with a large change of 1, so a click in the trough moves a single level.
    ScrollBar14 =
        place(new TScrollBar(Qt::Horizontal, TabSheet_mode), "ScrollBar14", QRect(88, 32, 161, 25));
    ScrollBar14->setMax(7);
    ScrollBar14->setLargeChange(1);
    // Unlike the bound bars, this text is built without the window's converter.
    const BarText flickerText = [](int v) {
        return SettingTexts::valueText(ParameterIndex::antiflicker, v);
    };
    AccessibleControls::describeBar(ScrollBar14, flickerCaption->text(), Label_lvlantiflick,
                                    flickerText);
    BarValueDialog::offerOn(ScrollBar14, flickerCaption->text(), flickerText);
    GroupBox6 =
        addGroupBox(TabSheet_mode, "GroupBox6", Texts::caption(P::hsmooth), QRect(88, 72, 161, 49));
    // On is choice 1 and off is choice 0, although on is placed first.
    LMDRadioButton_Horizontalsmooth_on =
        addRadioButton(GroupBox6, "LMDRadioButton_Horizontalsmooth_on",
                       Texts::choice(P::hsmooth, 1), QRect(12, 22, 60, 20));
    LMDRadioButton_Horizontalsmooth_off =
        addRadioButton(GroupBox6, "LMDRadioButton_Horizontalsmooth_off",
                       Texts::choice(P::hsmooth, 0), QRect(88, 22, 60, 20));
    fitRow({LMDRadioButton_Horizontalsmooth_on, LMDRadioButton_Horizontalsmooth_off});

    // Handlers are attached once the start states are set, so that setting
    // them sends nothing.
    LMDRadioButton12->OnClick = guardedSlot(this, &TForm1::LMDRadioButton12Click);
    LMDRadioButton13->OnClick = guardedSlot(this, &TForm1::LMDRadioButton13Click);
    LMDRadioButton14->OnClick = guardedSlot(this, &TForm1::LMDRadioButton14Click);
    bindOnOffPair(ParameterIndex::hsmooth);
    TabSheet_position->OnShow = guardedSlot(this, &TForm1::TabSheet_positionShow);
    // Wrapped like the bound bars, so an error in the handler is reported through ErrorReport
    // rather than escaping the scroll event.
    ScrollBar14->OnScroll = [this](QObject* sender, TScrollCode code, int& pos) {
        ErrorReport::guarded([&] { ScrollBar14Scroll(sender, code, pos); });
    };
    connect(PageControl_image, &QTabWidget::currentChanged, this,
            guardedSlot(this, &TForm1::PageControl_imageChange));
    // Only the flicker and over-scan mode replies are bound here; the bound bars got their change
    // events in createBoundBars.
    bindDriverEvents<TForm1>(Orbex_D, this,
                             {
                                 {&TOrbex::OnFLICKchange, &TForm1::Orbex_DFLICKchange},
                                 {&TOrbex::OnOASPchange, &TForm1::Orbex_DOASPchange},
                             });
}

// Each scroll handler passes its own bar's member pointer, and boundBarScroll looks up the
// parameter by that pointer. The numbers do not follow the layout: ScrollBar2 is the horizontal
// size and ScrollBar3 the vertical position.
void TForm1::ScrollBar1Scroll(QObject*, TScrollCode ScrollCode, int& ScrollPos) {
    boundBarScroll(&TForm1::ScrollBar1, ScrollCode, ScrollPos);
}

void TForm1::ScrollBar2Scroll(QObject*, TScrollCode ScrollCode, int& ScrollPos) {
    boundBarScroll(&TForm1::ScrollBar2, ScrollCode, ScrollPos);
}

void TForm1::ScrollBar3Scroll(QObject*, TScrollCode ScrollCode, int& ScrollPos) {
    boundBarScroll(&TForm1::ScrollBar3, ScrollCode, ScrollPos);
}

void TForm1::ScrollBar4Scroll(QObject*, TScrollCode ScrollCode, int& ScrollPos) {
    boundBarScroll(&TForm1::ScrollBar4, ScrollCode, ScrollPos);
}

void TForm1::ScrollBar5Scroll(QObject*, TScrollCode ScrollCode, int& ScrollPos) {
    boundBarScroll(&TForm1::ScrollBar5, ScrollCode, ScrollPos);
}

void TForm1::ScrollBar6Scroll(QObject*, TScrollCode ScrollCode, int& ScrollPos) {
    boundBarScroll(&TForm1::ScrollBar6, ScrollCode, ScrollPos);
}

void TForm1::ScrollBar7Scroll(QObject*, TScrollCode ScrollCode, int& ScrollPos) {
    boundBarScroll(&TForm1::ScrollBar7, ScrollCode, ScrollPos);
}

void TForm1::ScrollBar8Scroll(QObject*, TScrollCode ScrollCode, int& ScrollPos) {
    boundBarScroll(&TForm1::ScrollBar8, ScrollCode, ScrollPos);
}

void TForm1::ScrollBarBlackLevelScroll(QObject*, TScrollCode ScrollCode, int& ScrollPos) {
    boundBarScroll(&TForm1::ScrollBarBlackLevel, ScrollCode, ScrollPos);
}

void TForm1::ScrollBar10Scroll(QObject*, TScrollCode ScrollCode, int& ScrollPos) {
    boundBarScroll(&TForm1::ScrollBar10, ScrollCode, ScrollPos);
}

void TForm1::ScrollBar11Scroll(QObject*, TScrollCode ScrollCode, int& ScrollPos) {
    boundBarScroll(&TForm1::ScrollBar11, ScrollCode, ScrollPos);
}

void TForm1::ScrollBar12Scroll(QObject*, TScrollCode ScrollCode, int& ScrollPos) {
    boundBarScroll(&TForm1::ScrollBar12, ScrollCode, ScrollPos);
}

// The anti-flicker level has no drag flag: its thumb always follows the device.
void TForm1::ScrollBar14Scroll(QObject*, TScrollCode, int& ScrollPos) {
    // No drag flag is set here, and the reply handler moves the thumb unconditionally.
    Orbex_D->set_antiflicker(ScrollPos);
}

// Each reply handler must name the bar whose table row holds this parameter; rowOf finds rows by
// bar, and a bar missing from the table is unreachable.
void TForm1::Orbex_DHPOSchange() {
    boundBarChange(&TForm1::ScrollBar1);
}

void TForm1::Orbex_DVPOSchange() {
    boundBarChange(&TForm1::ScrollBar3);
}

void TForm1::Orbex_DHSIZchange() {
    boundBarChange(&TForm1::ScrollBar2);
}

void TForm1::Orbex_DVSIZchange() {
    boundBarChange(&TForm1::ScrollBar4);
}

void TForm1::Orbex_DZHPOSchange() {
    boundBarChange(&TForm1::ScrollBar5);
}

void TForm1::Orbex_DZVPOSchange() {
    boundBarChange(&TForm1::ScrollBar7);
}

void TForm1::Orbex_DZHSIZchange() {
    boundBarChange(&TForm1::ScrollBar6);
}

void TForm1::Orbex_DZVSIZchange() {
    boundBarChange(&TForm1::ScrollBar8);
}

void TForm1::Orbex_DBLKLVchange() {
    boundBarChange(&TForm1::ScrollBarBlackLevel);
}

void TForm1::Orbex_DRLVchange() {
    boundBarChange(&TForm1::ScrollBar10);
}

void TForm1::Orbex_DGLVchange() {
    boundBarChange(&TForm1::ScrollBar11);
}

void TForm1::Orbex_DBLVchange() {
    boundBarChange(&TForm1::ScrollBar12);
}

void TForm1::Orbex_DFLICKchange() {
    // The thumb is set even while the user is dragging this bar.
    ScrollBar14->setPosition(checkedInt(Orbex_D->antiflicker()));
    Label_lvlantiflick->setText(
        SettingTexts::valueText(ParameterIndex::antiflicker, checkedInt(Orbex_D->antiflicker())));
}

void TForm1::LMDRadioButton12Click() {
    // Only the write is made; the button check follows when the device reports the mode in
    // Orbex_DOASPchange.
    choiceWriter->write(ParameterIndex::oasp, 0);
}
void TForm1::LMDRadioButton13Click() {
    choiceWriter->write(ParameterIndex::oasp, 1);
}
void TForm1::LMDRadioButton14Click() {
    choiceWriter->write(ParameterIndex::oasp, 2);
}

// Under-scan and over-scan show the picture's position and size; zoom shows
// the zoom window's. A mode the buttons do not know leaves them as they are.
void TForm1::Orbex_DOASPchange() {
    // Panel1 is shown by default before the switch, so an unknown mode also shows the picture's
    // position and size.
    Panel1->setVisible(true);
    Panel2->setVisible(false);
    switch (Orbex_D->oasp()) {
    case 0:
        LMDRadioButton12->setChecked(true);
        break;
    case 1:
        LMDRadioButton13->setChecked(true);
        break;
    case 2:
        LMDRadioButton14->setChecked(true);
        Panel1->setVisible(false);
        Panel2->setVisible(true);
        break;
    default:
        break;
    }
}

void TForm1::LMDRadioButton_Horizontalsmooth_onClick() {
    // The on/off helper receives which button was clicked as a member pointer.
    onOffPairClick(&TForm1::LMDRadioButton_Horizontalsmooth_on);
}
void TForm1::LMDRadioButton_Horizontalsmooth_offClick() {
    onOffPairClick(&TForm1::LMDRadioButton_Horizontalsmooth_off);
}
void TForm1::Orbex_DHSMTchange() {
    onOffPairChange(ParameterIndex::hsmooth);
}

void TForm1::TabSheet_positionShow() {
    // Each time the position page shows, its two vertical bars get back the table's width of 17;
    // their height is kept. The zoom panel's vertical bars are not touched.
    ScrollBar3->resize(17, ScrollBar3->height());
    ScrollBar4->resize(17, ScrollBar4->height());
}

void TForm1::PageControl_imageChange() {
    // Store and Recall are enabled only while the position page is current, although both stay
    // hidden.
    const bool position = PageControl_image->currentWidget() == TabSheet_position;
    BitBtn_store->setEnabled(position);
    BitBtn_recall->setEnabled(position);
}
