// SPDX-License-Identifier: GPL-3.0-or-later
// The device's whole-unit commands: stand-by, front-panel lock, freeze,
// picture preset, erase of the memories and default values. Each command is
// one property write on the driver; the controls follow the device's replies.

#include "CommandPictures.h"
#include "Contrast.h"
#include "DriverEvents.h"
#include "Errors.h"
#include "TabByPlace.h"
#include "Unit_Orbex.h"

#include "Orbex_d.h"
#include "ParameterIndex.h"
#include "SettingTexts.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QToolButton>
#include <initializer_list>

namespace {

constexpr int PanelWidth = 305; // the stand-by panel
constexpr int PanelHeight = 73;
// The stand-by caption blinks between red and the window's text colour; on
// a dark window a lighter red keeps it readable.
QColor standByRed(const QPalette& colours) {
    const QColor window = colours.color(QPalette::Window);
    return window.lightness() >= 128 ? QColor(Qt::red)
                                     : Contrast::readable(Qt::red, window, Contrast::ForText);
}

// The standard confirmation box. True only when the box closed with `accept`;
// any other answer, closing the box included, refuses.
bool confirmed(QWidget* parent, const QString& question, QMessageBox::StandardButton accept,
               const QString& acceptText, QMessageBox::StandardButton refuse,
               const QString& refuseText) {
    QMessageBox box(QMessageBox::Question, TForm1::tr("Confirm"), question, accept | refuse,
                    parent);
    box.button(accept)->setText(acceptText);
    box.button(refuse)->setText(refuseText);
    box.setDefaultButton(accept);
    box.setEscapeButton(refuse);
    box.exec();
    return box.clickedButton() == box.button(accept);
}

bool confirmedYesNo(QWidget* parent, const QString& question) {
    return confirmed(parent, question, QMessageBox::Yes, TForm1::tr("&Yes"), QMessageBox::No,
                     TForm1::tr("&No"));
}

bool confirmedOkCancel(QWidget* parent, const QString& question) {
    return confirmed(parent, question, QMessageBox::Ok, TForm1::tr("OK"), QMessageBox::Cancel,
                     TForm1::tr("Cancel"));
}

// Radio menu items show what the device reported, never what was clicked: a
// click sends, and the check returns to the reported item (none before the
// first reply).
void showReported(QAction* reported, std::initializer_list<QAction*> items) {
    for (QAction* item : items)
        item->setChecked(item == reported);
}

void setBold(QWidget* widget, bool bold) {
    QFont font = widget->font();
    font.setBold(bold);
    widget->setFont(font);
}

} // namespace

void TForm1::buildCommands() {
    buildStandByPanel();
    buildFreezePanel();

    // The stand-by and freeze tool buttons show the device's state as pressed.
    ToolButton_StandBy->setCheckable(true);
    Action_Freeze->setCheckable(true);
    // Shortcuts for the commands an operator needs at once; two modifiers, so
    // no stray key sets them off. The Stand By menu shows its keys.
    On1->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    Off1->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_W));
    Action_Freeze->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F));

    const std::pair<QAction*, void (TForm1::*)()> items[] = {
        {On1, &TForm1::On1Click},
        {Off1, &TForm1::Off1Click},
        {Lock_lock, &TForm1::Lock_lockClick},
        {Unlock_unlock, &TForm1::Unlock_unlockClick},
        {Action_Freeze, &TForm1::ActionFreezeClick},
        {EraseALLmemories1, &TForm1::EraseALLmemories1Click},
        {Default1, &TForm1::Default1Click},
    };
    for (const auto& [item, handler] : items)
        connect(item, &QAction::triggered, this, guardedSlot(this, handler));
    connect(Button_StandByOff, &QPushButton::clicked, this,
            guardedSlot(this, &TForm1::Button_StandByOffClick));
    connect(SpeedButton_Freeze, &QToolButton::clicked, this,
            guardedSlot(this, &TForm1::ActionFreezeClick));
    connect(BitBtn_preset, &QAbstractButton::clicked, this,
            guardedSlot(this, &TForm1::BitBtn_presetClick));

    bindDriverEvents(Orbex_D, this,
                     {
                         {&TOrbex::OnSTADNBYchange, &TForm1::Orbex_DSTADNBYchange},
                         {&TOrbex::OnLOCKchange, &TForm1::Orbex_DLOCKchange},
                         {&TOrbex::OnIFRZchange, &TForm1::Orbex_DIFRZchange},
                         {&TOrbex::OnSTOREchange, &TForm1::Orbex_DSTOREchange},
                     });
}

// Over the middle of the window; the framed label is the panel, its text the
// blinking caption.
void TForm1::buildStandByPanel() {
    Panel_StandBy = new QLabel(tr("Stand-by"), this);
    Panel_StandBy->setObjectName(QStringLiteral("Panel_StandBy"));
    Panel_StandBy->resize(PanelWidth, PanelHeight);
    Panel_StandBy->setFrameStyle(QFrame::Panel | QFrame::Raised);
    Panel_StandBy->setLineWidth(2);
    Panel_StandBy->setAlignment(Qt::AlignCenter);
    Panel_StandBy->setAutoFillBackground(true);
    QFont caption = Panel_StandBy->font();
    caption.setBold(true);
    caption.setPixelSize(13);
    Panel_StandBy->setFont(caption);
    QPalette palette = Panel_StandBy->palette();
    palette.setColor(QPalette::WindowText, standByRed(palette));
    Panel_StandBy->setPalette(palette);
    Panel_StandBy->hide();
    TabByPlace::markCover(Panel_StandBy);

    Image1 = new QLabel(Panel_StandBy);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setAccessibleName(tr("Stand By"));
    Image1->setPixmap(paintStandByPicture(palette.color(QPalette::Window)));
    Image1->setGeometry(12, (PanelHeight - 32) / 2, 32, 32);

    Button_StandByOff = new QPushButton(tr("Off"), Panel_StandBy);
    Button_StandByOff->setObjectName(QStringLiteral("Button_StandByOff"));
    // The window's regular type, not the caption's.
    QFont regular = font();
    regular.setBold(false);
    regular.setPointSizeF(regular.pointSizeF());
    Button_StandByOff->setFont(regular);
    // The window's button colours, not the caption's red.
    Button_StandByOff->setPalette(QWidget::palette());
    Button_StandByOff->resize(75, 25);
    Button_StandByOff->move(PanelWidth - 75 - 8, PanelHeight - 25 - 8);
}

// The freeze speed button, at the top right of the window.
void TForm1::buildFreezePanel() {
    Panel_Freeze = new QWidget(this);
    Panel_Freeze->setObjectName(QStringLiteral("Panel_Freeze"));
    SpeedButton_Freeze = new QToolButton(Panel_Freeze);
    SpeedButton_Freeze->setObjectName(QStringLiteral("SpeedButton_Freeze"));
    SpeedButton_Freeze->setText(SettingTexts::caption(ParameterIndex::freeze));
    SpeedButton_Freeze->setToolTip(SpeedButton_Freeze->text());
    SpeedButton_Freeze->setIcon(paintFreezePicture());
    SpeedButton_Freeze->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    SpeedButton_Freeze->setCheckable(true);
    SpeedButton_Freeze->setAutoRaise(true);
    // Wide enough for the bold blink phase, so the button does not jump.
    setBold(SpeedButton_Freeze, true);
    SpeedButton_Freeze->setMinimumWidth(SpeedButton_Freeze->sizeHint().width());
    setBold(SpeedButton_Freeze, false);
    auto* freezeLayout = new QHBoxLayout(Panel_Freeze);
    freezeLayout->setContentsMargins(0, 0, 4, 0);
    freezeLayout->addWidget(SpeedButton_Freeze);
    menuBar()->setCornerWidget(Panel_Freeze, Qt::TopRightCorner);
}

void TForm1::On1Click() {
    Orbex_D->set_STADNBY(true);
    showReported(StandByReported, {On1, Off1});
}

void TForm1::Off1Click() {
    Orbex_D->set_STADNBY(false);
    showReported(StandByReported, {On1, Off1});
}

void TForm1::Button_StandByOffClick() {
    Orbex_D->set_STADNBY(false);
}

void TForm1::Lock_lockClick() {
    Orbex_D->set_lockings(1);
    showReported(LockReported, {Lock_lock, Unlock_unlock});
}

void TForm1::Unlock_unlockClick() {
    Orbex_D->set_lockings(0);
    showReported(LockReported, {Lock_lock, Unlock_unlock});
}

void TForm1::ActionFreezeClick() {
    // The toggle starts from what the device last reported, so two clicks
    // before a reply both ask for the same state.
    Orbex_D->set_freeze(Orbex_D->freeze() == 0);
    Action_Freeze->setChecked(Orbex_D->freeze() != 0);
}

void TForm1::BitBtn_presetClick() {
    if (confirmedYesNo(
            this,
            tr("Are you sure you want to set all image parameters to the factory settings ?")))
        Orbex_D->set_imageadjust(true);
}

void TForm1::EraseALLmemories1Click() {
    if (confirmedOkCancel(this, tr("Are you sure you want erase all memories ?")))
        Orbex_D->set_deletcentememo(true);
}

void TForm1::Default1Click() {
    if (confirmedOkCancel(this, tr("Are you sure you want default value ?")))
        Orbex_D->set_factoryReset(true);
}

void TForm1::Orbex_DSTADNBYchange() {
    const bool standBy = Orbex_D->STADNBY() != 0;
    StandByReported = standBy ? On1 : Off1;
    showReported(StandByReported, {On1, Off1});
    if (standBy) {
        Panel_StandBy->move((width() - Panel_StandBy->width()) / 2,
                            (height() - Panel_StandBy->height()) / 2);
        Panel_StandBy->raise();
    }
    Panel_StandBy->setVisible(standBy);
    ToolButton_StandBy->setChecked(standBy);
}

void TForm1::Orbex_DLOCKchange() {
    LockReported = Orbex_D->lockings() == 1 ? Lock_lock : Unlock_unlock;
    showReported(LockReported, {Lock_lock, Unlock_unlock});
}

void TForm1::Orbex_DIFRZchange() {
    const bool frozen = Orbex_D->freeze() != 0;
    Action_Freeze->setChecked(frozen);
    SpeedButton_Freeze->setChecked(frozen);
}

// The store reply changes nothing visible.
void TForm1::Orbex_DSTOREchange() {}

void TForm1::BlinkStandBy() {
    if (Orbex_D->STADNBY() == 0)
        return;
    QPalette palette = Panel_StandBy->palette();
    const QColor red = standByRed(palette);
    palette.setColor(QPalette::WindowText, palette.color(QPalette::WindowText) == red
                                               ? this->palette().color(QPalette::WindowText)
                                               : red);
    Panel_StandBy->setPalette(palette);
}

void TForm1::FreezeBlink() {
    if (Orbex_D->freeze() == 1) {
        Action_FreezeImageIndex = Action_FreezeImageIndex == 7 ? 8 : 7;
        setBold(SpeedButton_Freeze, !SpeedButton_Freeze->font().bold());
    } else {
        Action_FreezeImageIndex = 7;
        setBold(SpeedButton_Freeze, false);
    }
    Action_Freeze->setIcon(ImageList2.at(Action_FreezeImageIndex));
}
