// SPDX-License-Identifier: GPL-3.0-or-later
#include "Unit_Orbex.h"

#include "SettingTexts.h"

// The window's converters write what the table of setting texts writes.

QString TForm1::convscrolltostr_128a127(int v) const {
    return SettingTexts::offsetText(v);
}

QString TForm1::convscrolltostr100a500(int v) const {
    return SettingTexts::zoomSizeText(v);
}

QString TForm1::convscrolltostr_16a16(int v) const {
    return SettingTexts::phaseText(v);
}

QString TForm1::conscrollglkscp_0_360(int v) const {
    return SettingTexts::subcarrierPhaseText(v);
}
