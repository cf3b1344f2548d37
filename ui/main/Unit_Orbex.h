// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "DeviceModels.h"
#include "PortKeeper.h"
#include "RewrittenFile.h"
#include "SerialDevices.h"

#include <QList>
#include <QMainWindow>
#include <QPointer>
#include <array>
#include <cstdint>
#include <memory>
#include <utility>

class QAction;
class QGroupBox;
class QLabel;
class QMenu;
class QStatusBar;
class QTabWidget;
class QTimer;
class QToolBar;
class QToolButton;
class QPushButton;
class TConversion_V2;
class ChoiceWriter;
class DeviceProfileActions;
class TOrbex;
class GlobalHotKey;
class QComboBox;
class TLMDRadioButton;
class TRadioGroup;
class TScrollBar;
class TSmallCombo;
class TTabSheet;
enum TScrollCode : std::uint8_t;

// The main window. One class; its implementation is split into files by
// concern, named in the section headings below.
class TForm1 : public QMainWindow {
    Q_OBJECT
public:
    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    TOrbex* Orbex_D = nullptr;
    TConversion_V2* Conversion_V2 = nullptr;
    // Every radio choice writes and shows the device's reports through it.
    std::unique_ptr<ChoiceWriter> choiceWriter;

    // ===== Shell: menus, toolbar, status bar, port choice, hot key, close ====
    // (Unit_Orbex.cpp, Unit_Orbex_Ports.cpp)
    void buildShell(); // the window's menus, toolbar, status bar, pages and timers
    void FormCreate();
    void CreateStatusPanels();
    void InitMainWindow();
    void COM1Click();
    void COM2Click();
    void COM3Click();
    void COM4Click();
    void COM5Click();
    void COM6Click();
    void COM7Click();
    void COM8Click();
    void COM9Click();
    void COM10Click();
    // 0 = COM1 .. 9 = COM10; a console tty opens only when the user chose it.
    void selectPort(int item, PortKeeper::Choice choice = PortKeeper::Choice::Restored);
    void ShowPortStatus();
    // Real serial devices: the "Serial ports..." item, the device beside each
    // COM item, the port's state in panel 2's tooltip.
    void buildPortChoice();
    void ShowPortDevices();
    void numberNewDevices();
    // Where the COM menu and the ports dialog look for serial devices.
    SerialDeviceScanner deviceScanner;
    void SerialPortsClick();
    void UpdateToolHints();
    void go_go_debug();
    void Exit1Click();
    void StatusBarMouseMove();
    void disarmDebugHotKey(); // step 1 of Timer1Timer
    void FormClose();
    // "Orbex.ini" in the current folder: the port, read at start, written at close.
    RewrittenFile settingsFile{QStringLiteral("Orbex.ini")};
    // The window has closed; the program ends with it.
    Q_SIGNAL void closed();
    // The hot key asks for the console; whoever answers makes Form_debug exist.
    Q_SIGNAL void consoleRequested();

    QMenu* File1 = nullptr;
    QAction* Exit1 = nullptr;
    QMenu* Controls1 = nullptr;
    QMenu* StandBy1 = nullptr;
    QAction* On1 = nullptr;
    QAction* Off1 = nullptr;
    QMenu* FrontPanelLocking1 = nullptr;
    QAction* Lock_lock = nullptr;
    QAction* Unlock_unlock = nullptr;
    QAction* EraseALLmemories1 = nullptr;
    QAction* Default1 = nullptr;
    QMenu* Serialport1 = nullptr;
    QList<QAction*> COMItems;        // COM1 .. COM10
    QAction* SerialPorts1 = nullptr; // "Serial ports...", below the COM items
    QMenu* About1 = nullptr;
    QAction* AboutQM40 = nullptr;
    QAction* Action_Freeze = nullptr;

    QToolBar* ToolBar1 = nullptr;
    QToolButton* ToolButton6 = nullptr;
    QToolButton* ToolButton4 = nullptr;
    QToolButton* ToolButton_StandBy = nullptr;
    QToolButton* ToolButton_DefaultValue = nullptr;
    QToolButton* ToolButton_Freeze = nullptr;
    QToolButton* ToolButton_About = nullptr;

    QStatusBar* StatusBar = nullptr;
    QList<QLabel*> StatusPanels; // StatusBar's panels 0 .. 4
    QTimer* Timer1 = nullptr;
    QTimer* Timer2 = nullptr;
    QList<QIcon> ImageList2; // nine 16x16 pictures
    GlobalHotKey* DebugHotKey = nullptr;

    // Tool buttons and the menu item each is tied to (its hint follows the caption).
    QList<std::pair<QToolButton*, QAction*>> ToolButtonItems;

    QTabWidget* PageControl1 = nullptr;
    QWidget* TabSheet_Input = nullptr;
    QWidget* TabSheet_Output = nullptr;
    QWidget* TabSheet_Image = nullptr;
    QWidget* TabSheet_GenLock = nullptr;

    // ===== Value display helpers (Unit_Orbex_Convert.cpp) ====================
    QString convscrolltostr_128a127(int v) const;
    QString convscrolltostr100a500(int v) const;
    QString convscrolltostr_16a16(int v) const;
    QString conscrollglkscp_0_360(int v) const;

    // ===== Status panel and connection indicator (Unit_Orbex_Status.cpp) ====
    enum class ModelFeatureRow { ComputerInputChoice, Genlock, OutputSignalChoice, OutputCover };
    // Pages register their optional controls; ApplyModelFeatures shows or hides them.
    void addModelFeatureControl(ModelFeatureRow row, QWidget* control);
    void addModelFeatureControl(ModelFeatureRow row, QAction* item);
    void buildStatusPanel();
    void frequence();
    QString polarite(quint8 flag) const;
    QString inter(quint8 flag) const;
    void format_lock_gen();
    void ApplyModelFeatures();
    bool IsKnownModel() const;
    void ShowConnectionState(bool connected);
    void Timer1Timer();

    void Orbex_DDEVchange();
    void Orbex_DUNITchange();
    void Orbex_DILDchange();
    void Orbex_DIFDchange();
    void Orbex_DISYNCchange();
    void Orbex_DIPSIGchange();
    void Orbex_DIHPOLchange();
    void Orbex_DIVPOLchange();
    void Orbex_DIINTchange();
    void Orbex_DIOORchange();
    void Orbex_DIFAMchange();
    void Orbex_DGLKACTchange();
    void Orbex_DGLKFAMchange();
    void Orbex_DGLKFRQchange();

    QGroupBox* GroupBox1 = nullptr;
    QLabel* StaticText1 = nullptr;
    QLabel* label_IFAM = nullptr;
    QLabel* Label_line_freq = nullptr;
    QLabel* Label_frame_freq = nullptr;
    QLabel* Label_synchro = nullptr;
    QLabel* StaticText2 = nullptr;
    QLabel* Label_OFMT = nullptr;
    QLabel* Label_frameout_freq = nullptr;
    QLabel* StaticText_GLKStatus = nullptr;
    QLabel* Label_GLKACT = nullptr;
    QLabel* Label_GLKFAM = nullptr;
    QLabel* Label_GLKFRQ = nullptr;
    QLabel* deviceconnected = nullptr; // hidden; its bold flag is the blink phase
    bool GenlockActive = false;
    bool DeviceKnown = false;
    // Controls shown or hidden per model, by ModelFeatureRow.
    std::array<QList<QPointer<QObject>>, 4> ModelFeatureControls;

    // ===== Model titles and About window (Unit_Orbex_Titles.cpp) =============
    void buildTitles();
    void Timer2Timer();
    void ShowModelPicture();
    void AboutQM40Click();
    void ShowAboutButtonState(); // step 5 of Timer1Timer
    void Orbex_DVERIchange();
    void Orbex_DVERKchange();
    void Orbex_DVERSchange();
    void Orbex_DVERVchange();
    void Orbex_DVERFchange();
    void Orbex_DVERUPDchange();
    void Orbex_DOPTchange();

    // By model index (DeviceModels): window and About titles, About menu caption.
    std::array<QString, DeviceModels::Table.size()> ModelNames;
    std::array<QString, DeviceModels::Table.size()> ModelMenuNames;
    int ModelIndex = 0;
    int ShownPicture = -1; // model picture in the About window; -1: none yet

    // ===== Device commands (Unit_Orbex_Commands.cpp) =========================
    void buildCommands();
    void buildStandByPanel();
    void buildFreezePanel();
    void BlinkStandBy(); // last step of Timer2Timer
    void FreezeBlink();  // step 4 of Timer1Timer
    void On1Click();
    void Off1Click();
    void Button_StandByOffClick();
    void Lock_lockClick();
    void Unlock_unlockClick();
    void ActionFreezeClick();
    void BitBtn_presetClick();
    void EraseALLmemories1Click();
    void Default1Click();
    void Orbex_DSTADNBYchange();
    void Orbex_DLOCKchange();
    void Orbex_DIFRZchange();
    void Orbex_DSTOREchange();

    QLabel* Panel_StandBy = nullptr; // a framed label: the panel and its caption
    QLabel* Image1 = nullptr;
    QPushButton* Button_StandByOff = nullptr;
    QWidget* Panel_Freeze = nullptr;
    QToolButton* SpeedButton_Freeze = nullptr;
    int Action_FreezeImageIndex = 7;    // picture of ImageList2 shown by Action_Freeze
    QAction* StandByReported = nullptr; // On1 or Off1 as last reported; none before
    QAction* LockReported = nullptr;    // Lock_lock or Unlock_unlock, likewise

    // "Save device settings..." and "Load device settings..." of the File menu.
    DeviceProfileActions* deviceProfiles = nullptr;

    // ===== Image pages (Unit_Orbex_Image.cpp) ================================
    void buildImagePages();
    // The scroll bars bound to driver properties, from one table (Unit_Orbex_Bars.cpp):
    // creation of those on `parent`, and the scroll and change steps of each.
    void createBoundBars(QWidget* TForm1::*parent);
    void boundBarScroll(TScrollBar* TForm1::*bar, TScrollCode ScrollCode, int ScrollPos);
    void boundBarChange(TScrollBar* TForm1::*bar);
    // The yes/no radio pairs, each setting one on/off parameter, from one
    // table (Unit_Orbex_OnOff.cpp): attaching a pair's handlers, a click on
    // either button, and showing the device's value.
    void bindOnOffPair(int parameter);
    void onOffPairClick(TLMDRadioButton* TForm1::*button);
    void onOffPairChange(int parameter);

    void ScrollBar1Scroll(QObject* Sender, TScrollCode ScrollCode, int& ScrollPos);
    void ScrollBar2Scroll(QObject* Sender, TScrollCode ScrollCode, int& ScrollPos);
    void ScrollBar3Scroll(QObject* Sender, TScrollCode ScrollCode, int& ScrollPos);
    void ScrollBar4Scroll(QObject* Sender, TScrollCode ScrollCode, int& ScrollPos);
    void ScrollBar5Scroll(QObject* Sender, TScrollCode ScrollCode, int& ScrollPos);
    void ScrollBar6Scroll(QObject* Sender, TScrollCode ScrollCode, int& ScrollPos);
    void ScrollBar7Scroll(QObject* Sender, TScrollCode ScrollCode, int& ScrollPos);
    void ScrollBar8Scroll(QObject* Sender, TScrollCode ScrollCode, int& ScrollPos);
    void ScrollBarBlackLevelScroll(QObject* Sender, TScrollCode ScrollCode, int& ScrollPos);
    void ScrollBar10Scroll(QObject* Sender, TScrollCode ScrollCode, int& ScrollPos);
    void ScrollBar11Scroll(QObject* Sender, TScrollCode ScrollCode, int& ScrollPos);
    void ScrollBar12Scroll(QObject* Sender, TScrollCode ScrollCode, int& ScrollPos);
    void ScrollBar14Scroll(QObject* Sender, TScrollCode ScrollCode, int& ScrollPos);
    void Orbex_DHPOSchange();
    void Orbex_DVPOSchange();
    void Orbex_DHSIZchange();
    void Orbex_DVSIZchange();
    void Orbex_DZHPOSchange();
    void Orbex_DZVPOSchange();
    void Orbex_DZHSIZchange();
    void Orbex_DZVSIZchange();
    void Orbex_DBLKLVchange();
    void Orbex_DRLVchange();
    void Orbex_DGLVchange();
    void Orbex_DBLVchange();
    void Orbex_DFLICKchange();
    void LMDRadioButton12Click();
    void LMDRadioButton13Click();
    void LMDRadioButton14Click();
    void Orbex_DOASPchange();
    void LMDRadioButton_Horizontalsmooth_onClick();
    void LMDRadioButton_Horizontalsmooth_offClick();
    void Orbex_DHSMTchange();
    void TabSheet_positionShow();
    void PageControl_imageChange();

    QGroupBox* PAGE_UOVER_SCAN_prev = nullptr;
    TLMDRadioButton* LMDRadioButton12 = nullptr; // "Under Scan"
    TLMDRadioButton* LMDRadioButton13 = nullptr; // "Over   Scan"
    TLMDRadioButton* LMDRadioButton14 = nullptr; // "Zoom"
    QPushButton* BitBtn_store = nullptr;
    QPushButton* BitBtn_recall = nullptr;
    QPushButton* BitBtn_preset = nullptr;
    QTabWidget* PageControl_image = nullptr;
    TTabSheet* TabSheet_position = nullptr;
    QWidget* TabSheet_mode = nullptr;
    QWidget* TabSheet_color = nullptr;
    QWidget* Panel1 = nullptr; // picture position and size
    QWidget* Panel2 = nullptr; // zoom window position and size
    TScrollBar* ScrollBar1 = nullptr;
    TScrollBar* ScrollBar2 = nullptr;
    TScrollBar* ScrollBar3 = nullptr;
    TScrollBar* ScrollBar4 = nullptr;
    TScrollBar* ScrollBar5 = nullptr;
    TScrollBar* ScrollBar6 = nullptr;
    TScrollBar* ScrollBar7 = nullptr;
    TScrollBar* ScrollBar8 = nullptr;
    TScrollBar* ScrollBarBlackLevel = nullptr;
    TScrollBar* ScrollBar10 = nullptr;
    TScrollBar* ScrollBar11 = nullptr;
    TScrollBar* ScrollBar12 = nullptr;
    TScrollBar* ScrollBar14 = nullptr;
    QLabel* Label_Hpos = nullptr;
    QLabel* Label_Vpos = nullptr;
    QLabel* Label_Hsize = nullptr;
    QLabel* Label_Vsize = nullptr;
    QLabel* label_Zhpos = nullptr;
    QLabel* Label_zvpos = nullptr;
    QLabel* label_Zhsize = nullptr;
    QLabel* Label_zvsize = nullptr;
    QLabel* Label_blkl = nullptr;
    QLabel* Label_redlvl = nullptr;
    QLabel* Label_grenlvl = nullptr;
    QLabel* Label_bluelvl = nullptr;
    QLabel* Label_lvlantiflick = nullptr;
    QGroupBox* GroupBox6 = nullptr; // "Horizontal Smooth"
    TLMDRadioButton* LMDRadioButton_Horizontalsmooth_on = nullptr;
    TLMDRadioButton* LMDRadioButton_Horizontalsmooth_off = nullptr;

    // ===== Input, output and genlock pages (Unit_Orbex_Signal.cpp) ===========
    void buildSignalPages();
    void RadioGroup_RGBIClick();
    void Orbex_DRGBIchange();
    void LMDRadioButton1Click();
    void LMDRadioButton2Click();
    void Orbex_DILOADchange();
    void LMDRadioButton3Click();
    void LMDRadioButton4Click();
    void Orbex_DSOGIchange();
    void ComboBox_OFMTClick();
    void Orbex_DOFMTchange();
    void SmallCombo_GLKREQClick(QObject* Sender);
    void Orbex_DGLKREQchange();
    void RadioGroup_signal_sortieClick();
    void Orbex_DOSIGchange();
    void LMDRadioButton5Click();
    void LMDRadioButton6Click();
    void Orbex_DOPATchange();
    void ScrollBar_genlockScroll(QObject* Sender, TScrollCode ScrollCode, int& ScrollPos);
    void Orbex_DGLKHPHchange();
    void ScrollBar_subcarries_phaseScroll(QObject* Sender, TScrollCode ScrollCode, int& ScrollPos);
    void Orbex_DGLKSCPchange();
    void RadioGroup_gloadClick();
    void Orbex_DGLOADchange();

    TRadioGroup* RadioGroup_RGBI = nullptr;
    QGroupBox* GroupBox2 = nullptr;             // "H. Sync Load"
    TLMDRadioButton* LMDRadioButton1 = nullptr; // "Hi-Z"
    TLMDRadioButton* LMDRadioButton2 = nullptr; // "75 Ohms"
    QGroupBox* GroupBox3 = nullptr;             // "SOG Input"
    TLMDRadioButton* LMDRadioButton3 = nullptr; // "Yes"
    TLMDRadioButton* LMDRadioButton4 = nullptr; // "No"
    QComboBox* ComboBox_OFMT = nullptr;
    QLabel* Label_GLKREQ = nullptr; // "Output Rate"
    TSmallCombo* SmallCombo_GLKREQ = nullptr;
    QMenu* PopupMenu_GLKREQ = nullptr;
    QAction* internal1 = nullptr;
    QAction* genlock1 = nullptr;
    TRadioGroup* RadioGroup_signal_sortie = nullptr;
    QWidget* Panel_CacheOutYUV = nullptr;       // covers the "YUV" choice
    QGroupBox* GroupBox4 = nullptr;             // "Color Test Pattern"
    TLMDRadioButton* LMDRadioButton6 = nullptr; // "Yes"
    TLMDRadioButton* LMDRadioButton5 = nullptr; // "No"
    TScrollBar* ScrollBar_genlock = nullptr;
    TScrollBar* ScrollBar_subcarries_phase = nullptr;
    QLabel* Label_gen = nullptr;
    QLabel* label_sous_porteuse = nullptr;
    TRadioGroup* RadioGroup_gload = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;
    // Tab goes through the window's controls in the order on screen.
    bool focusNextPrevChild(bool next) override;
};

extern TForm1* Form1;
