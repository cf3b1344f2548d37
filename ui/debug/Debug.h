// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "RewrittenFile.h"

#include <QMainWindow>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <array>

class QCheckBox;
class QComboBox;
class QFileDialog;
class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QMenu;
class QAction;
class QPlainTextEdit;
class LogView;
class QPushButton;
class QScrollBar;
class QTimer;
class QToolButton;
class TOrbex;

// The technician's debug console: made hidden on the main window's first
// request (its hot key), with the reply lines that came before; logs the
// device's reply lines also while hidden.
// One class; its implementation is split into files by concern, named in the
// section headings below.
class TForm_debug : public QMainWindow {
    Q_OBJECT
public:
    explicit TForm_debug(TOrbex* driver, QWidget* parent = nullptr);
    ~TForm_debug() override;

    // ===== Console state, shared by all sections =====
    static constexpr int TableSize = 256;
    static constexpr int FilterSize = 5;
    static constexpr int QuickButtonCount = 26;
    static constexpr int BitCount = 16;

    QString pending_line;
    std::array<QString, TableSize> code_table;
    std::array<QString, TableSize> key_table;
    std::array<QString, TableSize> pass_table;
    std::array<QString, FilterSize> filter_keys;
    int pass_count = FilterSize + 1;
    QString blocked_key;
    QStringList script_lines;
    int script_pos = 0;
    QTimer* transfer_timer = nullptr;
    int transfer_interval = 10;
    bool first_activation = true;
    int console_width = 605;
    bool drag_active = false;
    QPoint drag_start;
    QPoint drag_target{184, 48};

    // ===== Components (Debug_Layout.cpp) =====
    QMenu* Transfert1 = nullptr;
    QAction* Envoiedefichiertxttoutcollertxt1 = nullptr;
    QAction* Stop1 = nullptr;
    QFileDialog* OpenDialog1 = nullptr;
    QScrollBar* ScrollBar_duration = nullptr;
    QLabel* Label_scroll_timer = nullptr;
    QComboBox* _ = nullptr;
    QToolButton* SpeedButton_Disable_all = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* StaticText1 = nullptr;
    QListWidget* CheckListBox_bloque_reception_rs = nullptr;
    std::array<QPushButton*, QuickButtonCount> BitBtn_ADBG{}; // BitBtn_ADBG_1 .. _26
    QPlainTextEdit* Memo_env = nullptr;
    LogView* Memo_recu = nullptr;
    QPushButton* BitBtn_clear = nullptr;
    QPushButton* BitBtn_Operation_logique = nullptr;
    QFrame* Panel1 = nullptr;
    QPushButton* BitBtn_desactive_var = nullptr;
    QLabel* Label_variable = nullptr;
    QLabel* Label_valeur_dec = nullptr;
    QLineEdit* Edit_valeur_dec = nullptr;
    QLabel* Label_valeur_hex = nullptr;
    QLabel* Label2 = nullptr;
    QLineEdit* Edit_valeur_hex = nullptr;
    QLabel* Label_valeur_bin = nullptr;
    std::array<QLineEdit*, BitCount> Edit{}; // Edit1 .. Edit16, most significant first
    QPushButton* BitBtn_OK = nullptr;
    QPushButton* Button_envoie = nullptr;
    QPushButton* BitBtn_Annuler = nullptr;

    // Position, counted from 1, of each bit field's bit in the dotted bit text.
    static constexpr std::array<int, BitCount> EditTag{1,  2,  3,  4,  6,  7,  8,  9,
                                                       11, 12, 13, 14, 16, 17, 18, 19};

    // The text up to the character before its first blank; empty without a blank.
    static QString textBeforeBlank(const QString& text);

    // ===== Window and settings file (Debug.cpp, DebugSettings.*) =====
    void Driver_envoie(const QString& text);
    QString driver_receive_string() const;
    // Name of the settings file, relative to the current directory.
    static QString settingsFileName();

    // ===== Line monitor (Debug_Monitor.cpp) =====
    void RecString();
    static QString hextobin(const QString& hex);
    void BitBtn_clearClick();

    // ===== The log's view (Debug_Log.cpp) =====
    QAction* saveLogAction = nullptr;      // context menu: "Save log..."
    QAction* arrivalTimesAction = nullptr; // context menu: "Show arrival times"
    // Writes the log as shown to the file; tells the technician when it cannot.
    bool saveLog(const QString& path);

    // ===== Reception filter (Debug_Filter.cpp) =====
    void var_retirer_reception();
    void checkedlisttouttrue();
    void CheckListBox_bloque_reception_rsClickCheck(QListWidgetItem* item);
    void SpeedButton_Disable_allClick();
    void BitBtn_desactive_varClick();

    // ===== Value editor (Debug_Editor.cpp) =====
    void BitBtn_Operation_logiqueClick();
    void Edittext(const QString& decimal);
    static QString bintodec(const QString& bits);
    // The key-press handlers return true to drop the key.
    bool Edit_valeur_decKeyPress(QChar key);
    bool Edit_valeur_hexKeyPress(QChar key);
    void TakeHexEntry(); // Enter in the hexadecimal field
    void EditClick(int field);
    void BitBtn_OKClick();
    void BitBtn_AnnulerClick();
    void Button_envoieClick();
    void Panel1MouseMove(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers, QPoint pos);
    void Panel1MouseUp();
    void ConnectValueEditor();

    // ===== Quick command buttons (Debug_QuickButtons.cpp) =====
    // button: 0 for BitBtn_ADBG_1 .. 25 for BitBtn_ADBG_26.
    void BitBtn_ADBG_Click(int button);
    void BitBtn_ADBG_MouseUp(int button, Qt::MouseButton released);
    void ConnectQuickButtons();

    // ===== Script transfer (Debug_Script.cpp) =====
    void Envoiedefichiertxttoutcollertxt1Click();
    void Stop1Click();
    void evenement_tempo();
    void ScrollBar_durationScroll();
    void ConnectScriptTransfer();
    // Loads the chosen file and starts its transfer (what follows the open dialog).
    void LoadScript(const QString& path);
    QString script_text; // script_lines joined, each ended by CR LF

protected:
    bool event(QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    // Tab goes through the console's controls in the order on screen.
    bool focusNextPrevChild(bool next) override;

private:
    // Window and settings file
    void CreateComponents();
    void FormCreate();
    void FormActivate();
    void FormResize();
    void FormClose();
    void ReadSettings();
    void WriteSettings();
    bool m_programEnding = false; // the windows close because the program ends
    bool m_buttonsEdited = false; // a quick button changed since the file was written
    RewrittenFile m_settingsFile{settingsFileName()};

    // Line monitor
    void ConnectLineMonitor();
    void Memo_envKeyPress(QChar key);
    void _KeyPress(QChar key);
    void TypeKey(QChar key);
    void _Click();
    void CheckListBox_bloque_reception_rsClick();
    void CheckListBox_bloque_reception_rsDblClick();
    bool PassesFilter(const QString& name) const;

    // The log's view
    void ConnectLogView();
    void chooseLogFile();
    void appendToLog(const QByteArray& reply);

    // Reception filter
    void ConnectReceptionFilter();
    void SetTick(int row, bool ticked);
    static QString disableAllCaption(int count); // "Disable all n / 5"
    bool m_ticking = false;                      // ticks set by the program, not by the user

    TOrbex* m_driver;
};

extern TForm_debug* Form_debug;
