// SPDX-License-Identifier: GPL-3.0-or-later
#include "Unit_Orbex.h"

#include "ChoiceWriter.h"
#include "Errors.h"
#include "Orbex_d.h"
#include "ParameterIndex.h"
#include "RadioButton.h"

namespace {

namespace Param = ParameterIndex;
using F = TForm1;
using Handler = void (TForm1::*)();

// A pair of radio buttons that sets one on/off parameter: the button that
// writes 1 (true) and is checked while the device's value is not 0, the one
// that writes 0 (false), and the form's handlers of both and of the report.
struct OnOffPairRow {
    int parameter;
    TLMDRadioButton* TForm1::*on;
    TLMDRadioButton* TForm1::*off;
    Handler onClick;
    Handler offClick;
    Handler change;
};

// clang-format off
const OnOffPairRow OnOffPairs[] = {
    {Param::hsmooth, &F::LMDRadioButton_Horizontalsmooth_on, &F::LMDRadioButton_Horizontalsmooth_off,
     &F::LMDRadioButton_Horizontalsmooth_onClick, &F::LMDRadioButton_Horizontalsmooth_offClick,
     &F::Orbex_DHSMTchange},
    // "75 Ohms" / "Hi-Z"
    {Param::loadingentry, &F::LMDRadioButton2, &F::LMDRadioButton1,
     &F::LMDRadioButton2Click, &F::LMDRadioButton1Click, &F::Orbex_DILOADchange},
    // SOG input "Yes" / "No"
    {Param::possentrysog, &F::LMDRadioButton3, &F::LMDRadioButton4,
     &F::LMDRadioButton3Click, &F::LMDRadioButton4Click, &F::Orbex_DSOGIchange},
    // Colour test pattern "Yes" / "No"
    {Param::numberexitaim, &F::LMDRadioButton6, &F::LMDRadioButton5,
     &F::LMDRadioButton6Click, &F::LMDRadioButton5Click, &F::Orbex_DOPATchange},
};
// clang-format on

const OnOffPairRow& rowOf(int parameter) {
    for (const OnOffPairRow& row : OnOffPairs)
        if (row.parameter == parameter)
            return row;
    Q_UNREACHABLE();
}

} // namespace

void TForm1::bindOnOffPair(int parameter) {
    const OnOffPairRow& row = rowOf(parameter);
    (this->*row.on)->OnClick = guardedSlot(this, row.onClick);
    (this->*row.off)->OnClick = guardedSlot(this, row.offClick);
    Orbex_D->changeEvent(parameter) = [this, change = row.change](QObject*, int) {
        (this->*change)();
    };
}

void TForm1::onOffPairClick(TLMDRadioButton* TForm1::*button) {
    for (const OnOffPairRow& row : OnOffPairs)
        if (row.on == button || row.off == button) {
            choiceWriter->write(row.parameter, row.on == button ? 1 : 0);
            return;
        }
    Q_UNREACHABLE();
}

void TForm1::onOffPairChange(int parameter) {
    const OnOffPairRow& row = rowOf(parameter);
    (this->*(Orbex_D->value(parameter) != 0 ? row.on : row.off))->setChecked(true);
}
