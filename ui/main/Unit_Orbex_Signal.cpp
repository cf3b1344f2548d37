// SPDX-License-Identifier: GPL-3.0-or-later
#include "Unit_Orbex.h"

#include "ChoiceWriter.h"
#include "ClosedComboKeys.h"
#include "DriverEvents.h"
#include "Errors.h"
#include "Orbex_d.h"
#include "PageBuilders.h"
#include "PageCover.h"
#include "ParameterIndex.h"
#include "RadioGroup.h"
#include "SettingTexts.h"
#include "SmallCombo.h"
#include "UnitRR_UTILS.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTabWidget>

namespace {

// Output rate: menu position to driver value and back.
constexpr int OutputRates[] = {0, 1};

// Creates the group on the parent, places it under the given object name and geometry, then sets
// the column count and the items in that order.
TRadioGroup* addRadioGroup(QWidget* parent, const char* name, const QString& caption,
                           const QRect& geometry, int columns, const QStringList& items) {
    auto* group = place(new TRadioGroup(caption, parent), name, geometry);
    group->setColumns(columns);
    group->setItems(items);
    return group;
}

} // namespace

void TForm1::buildSignalPages() {
    // Input.
    namespace Texts = SettingTexts;
    namespace P = ParameterIndex;
    // The item position is the value written at RadioGroup_RGBIClick, so the choices must be
    // listed in value order.
    RadioGroup_RGBI = addRadioGroup(TabSheet_Input, "RadioGroup_RGBI", Texts::caption(P::rgbi),
                                    QRect(16, 64, 329, 41), 2, Texts::choices(P::rgbi));
    GroupBox2 = addGroupBox(TabSheet_Input, "GroupBox2", Texts::caption(P::loadingentry),
                            QRect(16, 152, 153, 41));
    // The value-1 button comes first and the value-0 button second, matching the on/off order of
    // this parameter's OnOffPairs row.
    LMDRadioButton2 = addRadioButton(GroupBox2, "LMDRadioButton2",
                                     Texts::choice(P::loadingentry, 1), QRect(8, 18, 72, 18));
    LMDRadioButton1 = addRadioButton(GroupBox2, "LMDRadioButton1",
                                     Texts::choice(P::loadingentry, 0), QRect(88, 18, 60, 18));
    // The value-0 button is checked as the start state; with no handler attached yet, this sends
    // nothing to the device.
    LMDRadioButton1->setChecked(true);
    fitRow({LMDRadioButton2, LMDRadioButton1});
    GroupBox3 = addGroupBox(TabSheet_Input, "GroupBox3", Texts::caption(P::possentrysog),
                            QRect(184, 152, 161, 41));
    LMDRadioButton3 = addRadioButton(GroupBox3, "LMDRadioButton3",
                                     Texts::choice(P::possentrysog, 1), QRect(8, 18, 64, 18));
    LMDRadioButton4 = addRadioButton(GroupBox3, "LMDRadioButton4",
                                     Texts::choice(P::possentrysog, 0), QRect(88, 18, 64, 18));
    // Unlike the loading pair, this pair starts with its value-1 button checked.
    LMDRadioButton3->setChecked(true);
    fitRow({LMDRadioButton3, LMDRadioButton4});

    // Output.
    auto* standardCaption = new QLabel(Texts::caption(P::formatimage), TabSheet_Output);
    standardCaption->setGeometry(96, 6, 161, 16);
    fitRow({standardCaption});
    ComboBox_OFMT = place(new QComboBox(TabSheet_Output), "ComboBox_OFMT", QRect(96, 24, 161, 21));
    ComboBox_OFMT->addItems(Texts::choices(P::formatimage));
    // Index 0 is the start state; ComboBox_OFMTClick sends the index itself as the value.
    ComboBox_OFMT->setCurrentIndex(0);
    ClosedComboKeys::install(ComboBox_OFMT);

    Label_GLKREQ = place(new QLabel(Texts::caption(P::genlockwanted), TabSheet_Output),
                         "Label_GLKREQ", QRect(96, 54, 161, 16));
    fitRow({Label_GLKREQ});
    // The two actions carry the texts of values OutputRates[0] and OutputRates[1], so menu
    // position i stands for value OutputRates[i].
    PopupMenu_GLKREQ = new QMenu(this);
    PopupMenu_GLKREQ->setObjectName(QStringLiteral("PopupMenu_GLKREQ"));
    internal1 = PopupMenu_GLKREQ->addAction(Texts::choice(P::genlockwanted, OutputRates[0]));
    internal1->setObjectName(QStringLiteral("internal1"));
    genlock1 = PopupMenu_GLKREQ->addAction(Texts::choice(P::genlockwanted, OutputRates[1]));
    genlock1->setObjectName(QStringLiteral("genlock1"));
    SmallCombo_GLKREQ =
        place(new TSmallCombo(TabSheet_Output), "SmallCombo_GLKREQ", QRect(96, 72, 161, 21));
    SmallCombo_GLKREQ->setPopUpMenu(PopupMenu_GLKREQ);
    // Screen readers name a control after the caption beside it.
    // The captions are buddies (a label relation) and the names: a drop-down
    // is otherwise named after its current item, its value.
    standardCaption->setBuddy(ComboBox_OFMT);
    // The accessible names copy the caption text once, at build time.
    ComboBox_OFMT->setAccessibleName(standardCaption->text());
    Label_GLKREQ->setBuddy(SmallCombo_GLKREQ);
    SmallCombo_GLKREQ->setAccessibleName(Label_GLKREQ->text());

    RadioGroup_signal_sortie =
        addRadioGroup(TabSheet_Output, "RadioGroup_signal_sortie", Texts::caption(P::outsignal),
                      QRect(96, 104, 161, 75), 1, Texts::choices(P::outsignal));
    // Laid over the "YUV" choice: while shown, that choice can be neither seen nor picked.
    auto* yuvCover = new PageCover(TabSheet_Output);
    yuvCover->setObjectName(QStringLiteral("Panel_CacheOutYUV"));
    yuvCover->setCovered(RadioGroup_signal_sortie->button(0));
    // The cover is kept in a member so that it can be registered as the OutputCover model feature
    // below.
    Panel_CacheOutYUV = yuvCover;

    GroupBox4 = addGroupBox(TabSheet_Output, "GroupBox4", Texts::caption(P::numberexitaim),
                            QRect(96, 248, 161, 65));
    LMDRadioButton6 = addRadioButton(GroupBox4, "LMDRadioButton6",
                                     Texts::choice(P::numberexitaim, 1), QRect(12, 18, 80, 18));
    LMDRadioButton5 = addRadioButton(GroupBox4, "LMDRadioButton5",
                                     Texts::choice(P::numberexitaim, 0), QRect(12, 40, 80, 18));
    // This pair is stacked vertically (y 18 and 40) and starts on its value-0 button.
    LMDRadioButton5->setChecked(true);

    // Genlock.
    createBoundBars(&TForm1::TabSheet_GenLock);
    RadioGroup_gload =
        addRadioGroup(TabSheet_GenLock, "RadioGroup_gload", Texts::caption(P::chgtgensig),
                      QRect(16, 248, 329, 49), 2, Texts::choices(P::chgtgensig));

    // Under the Genlock row, only the genlock1 menu action is registered, not internal1, together
    // with the label and the small combo.
    addModelFeatureControl(ModelFeatureRow::ComputerInputChoice, RadioGroup_RGBI);
    for (QWidget* control : std::initializer_list<QWidget*>{Label_GLKREQ, SmallCombo_GLKREQ})
        addModelFeatureControl(ModelFeatureRow::Genlock, control);
    addModelFeatureControl(ModelFeatureRow::Genlock, genlock1);
    addModelFeatureControl(ModelFeatureRow::OutputSignalChoice, RadioGroup_signal_sortie);
    addModelFeatureControl(ModelFeatureRow::OutputCover, Panel_CacheOutYUV);

    // Handlers are attached once the start states are set, so that setting
    // them sends nothing.
    RadioGroup_RGBI->OnClick = guardedSlot(this, &TForm1::RadioGroup_RGBIClick);
    // Each call looks the parameter up in OnOffPairs and wires both buttons' clicks and the
    // driver's change event for it.
    bindOnOffPair(ParameterIndex::loadingentry);
    bindOnOffPair(ParameterIndex::possentrysog);
    connect(ComboBox_OFMT, &QComboBox::activated, this,
            guardedSlot(this, &TForm1::ComboBox_OFMTClick));
    // A lambda is used here because this handler needs the sender; ErrorReport::guarded wraps it
    // just as guardedSlot wraps the others.
    SmallCombo_GLKREQ->OnClick = [this](QObject* sender) {
        ErrorReport::guarded([&] { SmallCombo_GLKREQClick(sender); });
    };
    RadioGroup_signal_sortie->OnClick = guardedSlot(this, &TForm1::RadioGroup_signal_sortieClick);
    bindOnOffPair(ParameterIndex::numberexitaim);
    RadioGroup_gload->OnClick = guardedSlot(this, &TForm1::RadioGroup_gloadClick);

    // Each pair connects one driver change event to the form method that redraws the matching
    // control from the driver's value.
    bindDriverEvents<TForm1>(Orbex_D, this,
                             {
                                 {&TOrbex::OnOFMTchange, &TForm1::Orbex_DOFMTchange},
                                 {&TOrbex::OnGLKREQchange, &TForm1::Orbex_DGLKREQchange},
                                 {&TOrbex::OnRGBIchange, &TForm1::Orbex_DRGBIchange},
                                 {&TOrbex::OnOSIGchange, &TForm1::Orbex_DOSIGchange},
                                 {&TOrbex::OnGLOADchange, &TForm1::Orbex_DGLOADchange},
                             });
}

void TForm1::RadioGroup_RGBIClick() {
    choiceWriter->write(ParameterIndex::rgbi, RadioGroup_RGBI->ItemIndex());
}

// With the DVI input there are no colour levels and no horizontal smoothing.
void TForm1::Orbex_DRGBIchange() {
    // Value 1 hides the colour tab and GroupBox6; any other value, including 0, shows them.
    RadioGroup_RGBI->setItemIndex(checkedInt(Orbex_D->rgbi()));
    const bool analog = Orbex_D->rgbi() != 1;
    PageControl_image->setTabVisible(PageControl_image->indexOf(TabSheet_color), analog);
    GroupBox6->setVisible(analog);
}

// The button's member pointer is looked up in OnOffPairs: LMDRadioButton1 is the loading pair's
// off button and writes 0, while LMDRadioButton2 writes 1.
void TForm1::LMDRadioButton1Click() {
    onOffPairClick(&TForm1::LMDRadioButton1);
}
void TForm1::LMDRadioButton2Click() {
    onOffPairClick(&TForm1::LMDRadioButton2);
}
// The on button is checked when the driver's value is not 0, and the off button otherwise.
void TForm1::Orbex_DILOADchange() {
    onOffPairChange(ParameterIndex::loadingentry);
}

void TForm1::LMDRadioButton3Click() {
    onOffPairClick(&TForm1::LMDRadioButton3);
}
void TForm1::LMDRadioButton4Click() {
    onOffPairClick(&TForm1::LMDRadioButton4);
}
void TForm1::Orbex_DSOGIchange() {
    onOffPairChange(ParameterIndex::possentrysog);
}

// This goes straight to the driver setter, not through choiceWriter, and uses the combo position
// as the value.
void TForm1::ComboBox_OFMTClick() {
    Orbex_D->set_formatimage(ComboBox_OFMT->currentIndex());
}
void TForm1::Orbex_DOFMTchange() {
    format_lock_gen();
}

// Only SmallCombo_GLKREQ is wired to this handler, so the cast holds. Position 1 maps through
// OutputRates to value 1.
void TForm1::SmallCombo_GLKREQClick(QObject* Sender) {
    Orbex_D->set_genlockwanted(
        TabValueAt(static_cast<TSmallCombo*>(Sender)->ItemIndex(), OutputRates));
}

void TForm1::Orbex_DGLKREQchange() {
    // This is the reverse mapping: the driver's value is turned back into the menu position
    // through the same table.
    SmallCombo_GLKREQ->setItemIndex(TabIndexOf(checkedInt(Orbex_D->genlockwanted()), OutputRates));
}

// The item index is written as the value, so the group's choices must stay in value order.
void TForm1::RadioGroup_signal_sortieClick() {
    choiceWriter->write(ParameterIndex::outsignal, RadioGroup_signal_sortie->ItemIndex());
}

void TForm1::Orbex_DOSIGchange() {
    RadioGroup_signal_sortie->setItemIndex(checkedInt(Orbex_D->outsignal()));
}

void TForm1::LMDRadioButton5Click() {
    onOffPairClick(&TForm1::LMDRadioButton5);
}
void TForm1::LMDRadioButton6Click() {
    onOffPairClick(&TForm1::LMDRadioButton6);
}
void TForm1::Orbex_DOPATchange() {
    onOffPairChange(ParameterIndex::numberexitaim);
}

// The bar is passed as a member pointer to the shared bound-bar helper, and ScrollPos is handed on
// by reference.
void TForm1::ScrollBar_genlockScroll(QObject*, TScrollCode ScrollCode, int& ScrollPos) {
    boundBarScroll(&TForm1::ScrollBar_genlock, ScrollCode, ScrollPos);
}

// The driver's change redraws the same bar through the shared helper.
void TForm1::Orbex_DGLKHPHchange() {
    boundBarChange(&TForm1::ScrollBar_genlock);
}

void TForm1::ScrollBar_subcarries_phaseScroll(QObject*, TScrollCode ScrollCode, int& ScrollPos) {
    boundBarScroll(&TForm1::ScrollBar_subcarries_phase, ScrollCode, ScrollPos);
}

void TForm1::Orbex_DGLKSCPchange() {
    boundBarChange(&TForm1::ScrollBar_subcarries_phase);
}

// The item index is written as the genlock loading value.
void TForm1::RadioGroup_gloadClick() {
    choiceWriter->write(ParameterIndex::chgtgensig, RadioGroup_gload->ItemIndex());
}

void TForm1::Orbex_DGLOADchange() {
    RadioGroup_gload->setItemIndex(checkedInt(Orbex_D->chgtgensig()));
}
