// SPDX-License-Identifier: GPL-3.0-or-later
#include "Unit_Orbex.h"

#include "AccessibleControls.h"
#include "ChoiceWriter.h"
#include "Conversion_V2.h"
#include "DeviceProfileActions.h"
#include "ElidedLabel.h"
#include "Errors.h"
#include "LayoutScale.h"
#include "Orbex_d.h"
#include "PageBuilders.h"
#include "ParameterIndex.h"
#include "SettingTexts.h"
#include "TabByPlace.h"

#include <QActionGroup>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

// Global main-window pointer; this file only defines it, null at start.
TForm1* Form1 = nullptr;

namespace {
// Icons :/icons/0.png to 8.png fill ImageList2 in order, and buildShell picks indices 0, 1, 2, 3,
// 5, 6 and 7 by position, so these file numbers are the lookup key.
constexpr int PictureCount = 9;
constexpr int ToolButtonSize = 25;
constexpr int StatusBarHeight = 22;

// Status bar panels by index: width in pixels.
constexpr std::array<int, 5> PanelWidths = {16, 145, 170, 126, 105};

// Adds a checkable item to both menu and group; QActionGroup is exclusive by default, so checking
// one item unchecks its siblings.
QAction* addRadioItem(QMenu* menu, QActionGroup* group, const QString& name,
                      const QString& caption) {
    QAction* item = menu->addAction(caption);
    item->setObjectName(name);
    item->setCheckable(true);
    group->addAction(item);
    return item;
}
} // namespace

// Order matters: the accessibility hooks precede every control, Orbex_D precedes the ChoiceWriter
// that holds a reference to it, buildShell makes StatusBar before FormCreate fills it, and
// deviceProfiles needs File1 and Exit1 from buildShell.
TForm1::TForm1(QWidget* parent) : QMainWindow(parent) {
    AccessibleControls::install(); // before the first control is made
    Orbex_D = new TOrbex(this);
    Conversion_V2 = new TConversion_V2(this);
    choiceWriter = std::make_unique<ChoiceWriter>(*Orbex_D);
    buildShell();
    FormCreate();
    buildPortChoice();
    buildStatusPanel();
    buildImagePages();
    buildSignalPages();
    buildCommands();
    buildTitles();
    deviceProfiles = new DeviceProfileActions(*Orbex_D, *choiceWriter, this, File1, Exit1);
    LayoutScale::apply(this);
    // The image sub-pages first: their room is part of the image page's.
    keepPagesInView(PageControl_image);
    keepPagesInView(PageControl1);
}

// Defined here, where ChoiceWriter is a complete type, since unique_ptr needs the full type to
// delete it; members are destroyed before the QObject base deletes its children, so choiceWriter
// goes before Orbex_D.
TForm1::~TForm1() = default;

void TForm1::buildShell() {
    // Registers the orbex resource file before the first :/icons path below is read.
    Q_INIT_RESOURCE(orbex);
    setObjectName(QStringLiteral("Form1"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setWindowTitle(tr("Orbex remote control."));
    setWindowIcon(QIcon(QStringLiteral(":/icons/orbex-remote.png")));
    resize(591, 472);

    for (int i = 0; i < PictureCount; ++i)
        ImageList2.append(QIcon(QStringLiteral(":/icons/%1.png").arg(i)));

    // Menu bar.
    File1 = menuBar()->addMenu(tr("&File"));
    File1->setObjectName(QStringLiteral("File1"));
    Exit1 = File1->addAction(ImageList2[0], tr("&Exit"));
    Exit1->setObjectName(QStringLiteral("Exit1"));
    connect(Exit1, &QAction::triggered, this, guardedSlot(this, &TForm1::Exit1Click));

    Controls1 = menuBar()->addMenu(tr("&Controls"));
    Controls1->setObjectName(QStringLiteral("Controls1"));
    StandBy1 = Controls1->addMenu(ImageList2[6], tr("Stand By"));
    StandBy1->setObjectName(QStringLiteral("StandBy1"));
    auto* standByGroup = new QActionGroup(this);
    On1 = addRadioItem(StandBy1, standByGroup, QStringLiteral("On1"), tr("On"));
    Off1 = addRadioItem(StandBy1, standByGroup, QStringLiteral("Off1"), tr("Off"));
    Controls1->addSeparator();
    FrontPanelLocking1 = Controls1->addMenu(ImageList2[3], tr("&Front panel locking"));
    FrontPanelLocking1->setObjectName(QStringLiteral("FrontPanelLocking1"));
    auto* lockGroup = new QActionGroup(this);
    Lock_lock =
        addRadioItem(FrontPanelLocking1, lockGroup, QStringLiteral("Lock_lock"), tr("Lock"));
    Unlock_unlock =
        addRadioItem(FrontPanelLocking1, lockGroup, QStringLiteral("Unlock_unlock"), tr("Unlock"));
    Controls1->addSeparator();
    EraseALLmemories1 =
        Controls1->addAction(QIcon(QStringLiteral(":/icons/erase.png")), tr("&Erase all memories"));
    EraseALLmemories1->setObjectName(QStringLiteral("EraseALLmemories1"));
    Default1 = Controls1->addAction(ImageList2[1], tr("&Default value"));
    Default1->setObjectName(QStringLiteral("Default1"));
    Controls1->addSeparator();
    Serialport1 = Controls1->addMenu(ImageList2[5], tr("&Serial port"));
    Serialport1->setObjectName(QStringLiteral("Serialport1"));
    auto* portGroup = new QActionGroup(this);
    // Only COM 1 to 4 get & accelerators; the captions are only marked with QT_TR_NOOP here and
    // are translated by tr() in the loop.
    static const std::array<const char*, 10> portCaptions = {
        QT_TR_NOOP("COM &1"), QT_TR_NOOP("COM &2"), QT_TR_NOOP("COM &3"), QT_TR_NOOP("COM &4"),
        QT_TR_NOOP("COM 5"),  QT_TR_NOOP("COM 6"),  QT_TR_NOOP("COM 7"),  QT_TR_NOOP("COM 8"),
        QT_TR_NOOP("COM 9"),  QT_TR_NOOP("COM 10")};
    // Handlers in the same order as the captions, so item i, named COM(i+1), calls the matching
    // click handler; COMItems keeps the items in that order.
    static constexpr std::array<void (TForm1::*)(), 10> portClicks = {
        &TForm1::COM1Click, &TForm1::COM2Click, &TForm1::COM3Click, &TForm1::COM4Click,
        &TForm1::COM5Click, &TForm1::COM6Click, &TForm1::COM7Click, &TForm1::COM8Click,
        &TForm1::COM9Click, &TForm1::COM10Click};
    for (int i = 0; i < 10; ++i) {
        QAction* item = addRadioItem(Serialport1, portGroup, QStringLiteral("COM%1").arg(i + 1),
                                     tr(portCaptions[i]));
        connect(item, &QAction::triggered, this, guardedSlot(this, portClicks[i]));
        COMItems.append(item);
    }
    // COM1 starts checked; the exclusive group then keeps one COM item checked at a time.
    COMItems[0]->setChecked(true);

    About1 = menuBar()->addMenu(tr("&About"));
    About1->setObjectName(QStringLiteral("About1"));
    AboutQM40 = About1->addAction(ImageList2[2], tr("&About  Veltrane ..."));
    AboutQM40->setObjectName(QStringLiteral("AboutQM40"));

    const QString freeze = SettingTexts::caption(ParameterIndex::freeze);
    Action_Freeze = new QAction(ImageList2[7], freeze, this);
    Action_Freeze->setObjectName(QStringLiteral("Action_Freeze"));
    Action_Freeze->setToolTip(freeze);

    // Toolbar: buttons tied to menu items drop the item's sub-menu down or run it.
    ToolBar1 = addToolBar(QStringLiteral("ToolBar1"));
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setMovable(false);
    ToolBar1->setFloatable(false);
    ToolBar1->setIconSize(QSize(16, 16));
    // Hiding the toggle action removes the entry that would let the user hide the toolbar from its
    // context menu; qt_toolbar_ext_button is Qt's object name for the overflow button, and the
    // lookup is null-checked in case it is not found.
    ToolBar1->toggleViewAction()->setVisible(false);
    // Shown when the window is too narrow for the buttons.
    if (auto* more = ToolBar1->findChild<QToolButton*>(QStringLiteral("qt_toolbar_ext_button")))
        more->setAccessibleName(tr("More buttons"));
    // Every button is a fixed 25 px square; autoRaise draws it flat until hovered.
    auto addButton = [this](const char* name) {
        auto* button = new QToolButton(ToolBar1);
        button->setObjectName(QLatin1String(name));
        button->setAutoRaise(true);
        button->setFixedSize(ToolButtonSize, ToolButtonSize);
        ToolBar1->addWidget(button);
        return button;
    };
    // The button takes the menu's icon and drops the menu down on press; the accessible name
    // strips '&', so "&Front panel locking" becomes "Front panel locking".
    auto tieToMenu = [this](QToolButton* button, QMenu* menu) {
        button->setIcon(menu->menuAction()->icon());
        button->setMenu(menu);
        button->setAccessibleName(menu->title().remove(QLatin1Char('&'))); // no text of its own
        button->setPopupMode(QToolButton::InstantPopup);
        ToolButtonItems.append({button, menu->menuAction()});
    };
    auto tieToItem = [this](QToolButton* button, QAction* item) {
        button->setIcon(item->icon());
        // A click triggers the item itself, so the button and the menu item run the same handler.
        connect(button, &QToolButton::clicked, item, &QAction::trigger);
        button->setAccessibleName(item->text().remove(QLatin1Char('&')));
        ToolButtonItems.append({button, item});
    };
    ToolButton6 = addButton("ToolButton6");
    tieToMenu(ToolButton6, Serialport1);
    ToolBar1->addSeparator();
    ToolButton4 = addButton("ToolButton4");
    tieToMenu(ToolButton4, FrontPanelLocking1);
    ToolButton_StandBy = addButton("ToolButton_StandBy");
    tieToMenu(ToolButton_StandBy, StandBy1);
    ToolButton_DefaultValue = addButton("ToolButton_DefaultValue");
    tieToItem(ToolButton_DefaultValue, Default1);
    ToolButton_Freeze = addButton("ToolButton_Freeze");
    // setDefaultAction copies Action_Freeze's icon, text and tooltip and follows later changes to
    // them; this button is not added to ToolButtonItems.
    ToolButton_Freeze->setDefaultAction(Action_Freeze);
    ToolBar1->addSeparator();
    ToolButton_About = addButton("ToolButton_About");
    tieToItem(ToolButton_About, AboutQM40);

    // The status box on the left (buildStatusPanel), the pages on the right.
    auto* central = new QWidget(this);
    central->setObjectName(QStringLiteral("ClientArea"));
    auto* layout = new QHBoxLayout(central);
    PageControl1 = new QTabWidget(central);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    // Pages become children of PageControl1, and tab indices follow the call order: Input 0,
    // Output 1, Image 2, Genlock 3.
    auto addPage = [this](const char* name, const QString& caption) {
        auto* page = new QWidget(PageControl1);
        page->setObjectName(QLatin1String(name));
        PageControl1->addTab(page, caption);
        return page;
    };
    TabSheet_Input = addPage("TabSheet_Input", tr("Input"));
    TabSheet_Output = addPage("TabSheet_Output", tr("Output"));
    TabSheet_Image = addPage("TabSheet_Image", tr("Image"));
    TabSheet_GenLock = addPage("TabSheet_GenLock", tr("Genlock"));
    // Stretch 1 gives the pages whatever width the other widgets in the layout leave.
    layout->addWidget(PageControl1, 1);
    setCentralWidget(central);

    StatusBar = new QStatusBar(this);
    StatusBar->setObjectName(QStringLiteral("StatusBar"));
    StatusBar->setFixedHeight(StatusBarHeight);
    StatusBar->setSizeGripEnabled(false);
    // The panels have fixed widths: a small type keeps their texts whole.
    QFont panelFont = StatusBar->font();
    panelFont.setPixelSize(10);
    StatusBar->setFont(panelFont);
    setStatusBar(StatusBar);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    // The periods are part of the behaviour (blink rates): no coarse timers.
    Timer1->setTimerType(Qt::PreciseTimer);
    // Timer1 fires every 1000 ms and Timer2 every 750 ms, starting here; their timeouts are
    // delivered through the event loop.
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, guardedSlot(this, &TForm1::Timer1Timer));
    Timer1->start();
    Timer2 = new QTimer(this);
    Timer2->setObjectName(QStringLiteral("Timer2"));
    Timer2->setTimerType(Qt::PreciseTimer);
    Timer2->setInterval(750);
    connect(Timer2, &QTimer::timeout, this, guardedSlot(this, &TForm1::Timer2Timer));
    Timer2->start();
}

// FormCreate only builds the status panels, so it has to follow buildShell, which creates
// StatusBar.
void TForm1::FormCreate() {
    CreateStatusPanels();
}

void TForm1::CreateStatusPanels() {
    // Panels are added left to right, so StatusPanels[i] has width PanelWidths[i]: 16 + 145 + 170
    // + 126 + 105 = 562 px of the 591 px window.
    for (int i = 0; i < int(PanelWidths.size()); ++i) {
        // A text longer than its panel (a long port path) is shortened in the middle.
        auto* panel = new ElidedLabel(StatusBar);
        panel->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        panel->setFixedWidth(PanelWidths[i]);
        StatusBar->addWidget(panel);
        StatusPanels.append(panel);
    }
    // The connection picture sits in panel 0 at 0,3 - 16,20.
    StatusPanels[0]->setContentsMargins(0, 3, 0, 0);
    StatusPanels[0]->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    StatusPanels[1]->setText(tr("Device not connected"));
}

void TForm1::Exit1Click() {
    close();
}

bool TForm1::focusNextPrevChild(bool next) {
    // TabByPlace::step is tried first; only when it returns false does Qt's own focus chain move
    // the focus.
    return TabByPlace::step(this, next) || QMainWindow::focusNextPrevChild(next);
}

void TForm1::closeEvent(QCloseEvent* event) {
    // FormClose runs first, inside ErrorReport::guarded; the close is then accepted with no
    // condition, and closed() is emitted last, after both.
    ErrorReport::guarded([this] { FormClose(); });
    event->accept();
    emit closed();
}
