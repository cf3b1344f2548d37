#pragma once

#include <QList>
#include <QMainWindow>

class QAction;
class QLabel;
class QMenu;
class QStatusBar;
class QTabWidget;
class QTimer;
class QToolBar;
class QToolButton;
class QPushButton;
class TConversion_V2;
class TOrbex;
class GlobalHotKey;

// The main window. One class; its implementation is split into files by
// concern, named in the section headings below.
class TForm1 : public QMainWindow {
    Q_OBJECT
public:
    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    TOrbex* Orbex_D = nullptr;
    TConversion_V2* Conversion_V2 = nullptr;

    // ===== Shell: menus, toolbar, status bar, port choice, hot key, close ====
    // (Unit_Orbex.cpp, Unit_Orbex_Ports.cpp)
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
    void ShowPortStatus();
    void UpdateToolHints();
    void go_go_debug();
    void Exit1Click();

    QMenu* File1 = nullptr;
    QAction* Exit1 = nullptr;
    QMenu* StandBy1 = nullptr;
    QAction* On1 = nullptr;
    QAction* Off1 = nullptr;
    QMenu* FrontPanelLocking1 = nullptr;
    QAction* Lock_lock = nullptr;
    QAction* Unlock_unlock = nullptr;
    QAction* EraseALLmemories1 = nullptr;
    QAction* Default1 = nullptr;
    QMenu* Serialport1 = nullptr;
    QList<QAction*> COMItems; // COM1 .. COM10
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
    QTimer* Timer1 = nullptr;
    QTimer* Timer2 = nullptr;
    QList<QIcon> ImageList2; // nine 16x16 pictures
    GlobalHotKey* DebugHotKey = nullptr;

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
    void format_lock_gen();
    void ApplyModelFeatures();
    bool IsKnownModel() const;
    void ShowConnectionState(bool connected);
    void Timer1Timer();

    // ===== Model titles and About window (Unit_Orbex_Titles.cpp) =============
    void buildTitles();
    void Timer2Timer();
    void ShowModelPicture();
    void AboutQM40Click();
    void ShowAboutButtonState(); // step 5 of Timer1Timer

    // ===== Device commands (Unit_Orbex_Commands.cpp) =========================
    void buildCommands();
    void BlinkStandBy(); // last step of Timer2Timer
    void FreezeBlink();  // step 4 of Timer1Timer

    // ===== Image pages (Unit_Orbex_Image.cpp) ================================
    void buildImagePages();

    // ===== Input, output and genlock pages (Unit_Orbex_Signal.cpp) ===========
    void buildSignalPages();

protected:
    void closeEvent(QCloseEvent* event) override;
};

extern TForm1* Form1;
