// SPDX-License-Identifier: GPL-3.0-or-later
// Model names in the window titles and the About menu item, the About window
// and the device's firmware version, checksums and installed option.

#include "DriverEvents.h"
#include "Unit_About.h"
#include "Unit_Orbex.h"

#include "DeviceText.h"
#include "Errors.h"
#include "OrbexVersion.h"
#include "Orbex_d.h"

#include <QAction>
#include <QLabel>
#include <QToolButton>

namespace {

// The About window may not exist yet while the program starts.
void setAboutText(QLabel* TForm_About::*label, const QString& text) {
    // The pointer to member picks which About label gets the text; without an About window the
    // text is dropped.
    if (Form_About)
        (Form_About->*label)->setText(text);
}

} // namespace

// Fills the translated model names in DeviceModels::Table order, which is the index Timer2Timer
// uses. It then wires the About item and button and binds the version events.
void TForm1::buildTitles() {
    for (std::size_t i = 0; i < DeviceModels::Table.size(); ++i) {
        ModelNames[i] = tr(DeviceModels::Table[i].name);
        ModelMenuNames[i] = tr(DeviceModels::Table[i].menuName);
    }

    connect(AboutQM40, &QAction::triggered, this, guardedSlot(this, &TForm1::AboutQM40Click));
    // The title tick rewrites the item's caption; its button's hint follows.
    connect(AboutQM40, &QAction::changed, this, guardedSlot(this, &TForm1::UpdateToolHints));
    // Shown pressed while the About window shows.
    ToolButton_About->setCheckable(true);

    bindDriverEvents(Orbex_D, this,
                     {
                         {&TOrbex::OnVERIchange, &TForm1::Orbex_DVERIchange},
                         {&TOrbex::OnVERKchange, &TForm1::Orbex_DVERKchange},
                         {&TOrbex::OnVERSchange, &TForm1::Orbex_DVERSchange},
                         {&TOrbex::OnVERVchange, &TForm1::Orbex_DVERVchange},
                         {&TOrbex::OnVERFchange, &TForm1::Orbex_DVERFchange},
                         {&TOrbex::OnVERUPDchange, &TForm1::Orbex_DVERUPDchange},
                         {&TOrbex::OnOPTchange, &TForm1::Orbex_DOPTchange},
                     });
}

// A known device selects its table index. With no device the index cycles 0, 1, 0, and any value
// of 1 or more goes back to 0, so ModelNames must hold at least two entries.
void TForm1::Timer2Timer() {
    if (IsKnownModel())
        ModelIndex = DeviceModels::indexOf(Orbex_D->deviceType());
    else
        ModelIndex = ModelIndex >= 1 ? 0 : ModelIndex + 1; // no device: alternate

    ShowModelPicture();

    const QString title = ModelNames.at(ModelIndex);
    // Each text is written only when it differs. Every setText on AboutQM40 emits changed and so
    // runs UpdateToolHints.
    if (windowTitle() != title)
        setWindowTitle(title);

    const QString menuCaption = tr("About %1 %2").arg(ModelMenuNames.at(ModelIndex), "...");
    if (AboutQM40->text() != menuCaption)
        AboutQM40->setText(menuCaption);

    if (Form_About) {
        const QString aboutTitle =
            tr("About %1 %2").arg(ModelNames.at(ModelIndex), tr("Remote Control"));
        if (Form_About->windowTitle() != aboutTitle)
            Form_About->setWindowTitle(aboutTitle);
    }

    BlinkStandBy();
}

void TForm1::ShowModelPicture() {
    // ShownPicture caches the index last shown, so the pixmap is set only on a change. Without an
    // About window nothing is cached, and the picture is set once the window exists.
    if (!Form_About || ShownPicture == ModelIndex)
        return;
    Form_About->Image_incrementale->setPixmap(Form_About->ImageList1.at(ModelIndex));
    ShownPicture = ModelIndex;
}

void TForm1::AboutQM40Click() {
    if (!Form_About)
        return;
    Form_About->Label_Version->setText(tr("Version : ") + QStringLiteral(ORBEX_PRODUCT_VERSION));
    Form_About->show();
    Form_About->raise();
    Form_About->activateWindow();
    ShowAboutButtonState(); // a click on the pressed button must not release it
}

void TForm1::ShowAboutButtonState() {
    // The button is checked only while the About window exists and is visible.
    ToolButton_About->setChecked(Form_About && Form_About->isVisible());
}

void TForm1::Orbex_DVERIchange() {
    setAboutText(&TForm_About::label_I, tr("I  = ") + DeviceText::hex4(Orbex_D->Ichecksum()));
}

void TForm1::Orbex_DVERKchange() {
    setAboutText(&TForm_About::label_k, tr("K  = ") + DeviceText::hex4(Orbex_D->Kchecksum()));
}

void TForm1::Orbex_DVERSchange() {
    setAboutText(&TForm_About::Label_S, tr("S  = ") + DeviceText::hex4(Orbex_D->Schecksum()));
}

void TForm1::Orbex_DVERVchange() {
    setAboutText(&TForm_About::Label_V, tr("V  = ") + DeviceText::hex4(Orbex_D->Vchecksum()));
}

void TForm1::Orbex_DVERFchange() {
    setAboutText(&TForm_About::Label_F, tr("F  = ") + DeviceText::hex4(Orbex_D->Fchecksum()));
}

void TForm1::Orbex_DVERUPDchange() {
    // The same version text goes to the About window and to status panel 4; the panel is written
    // even when the About window does not exist.
    const QString version = DeviceText::firmwareVersion(Orbex_D->VERUPD());
    setAboutText(&TForm_About::label_verupd, tr("Version : ") + version);
    StatusPanels.at(4)->setText(tr("Device") + QStringLiteral(": ") + version);
}

void TForm1::Orbex_DOPTchange() {
    if (!Form_About)
        return;
    // The SDI caption is enabled and its "installed" label shown only when the options report the
    // SDI option.
    const bool sdiInstalled = DeviceText::hasSdiOption(Orbex_D->options());
    Form_About->Label_Output_SDI->setEnabled(sdiInstalled);
    Form_About->Label_installed_Output_SDI->setVisible(sdiInstalled);
}
