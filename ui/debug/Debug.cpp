// SPDX-License-Identifier: GPL-3.0-or-later
// The console window: creation, first activation, resizing, closing, the
// settings file of the quick command buttons and the link to the driver.
#include "Debug.h"

#include "CommandTable.h"
#include "Cp1252.h"
#include "DebugSettings.h"
#include "Errors.h"
#include "EventHook.h"
#include "LogView.h"
#include "Orbex_d.h"
#include "TabByPlace.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

TForm_debug* Form_debug = nullptr;

namespace {
// The fixed layout's sizing border, on each side: the fixed outer width
// console_width less these two is the width Qt manages.
constexpr int SizingBorder = 4;
// Space left below the Clear button inside the client area.
constexpr int BottomMargin = 9;
// The check list reaches as far down as the Clear button.
constexpr int ListBelowMemos = 25;
// Room kept free below the window at first activation.
constexpr int ScreenMargin = 20;
} // namespace

TForm_debug::TForm_debug(TOrbex* driver, QWidget* parent) : QMainWindow(parent), m_driver(driver) {
    setObjectName(QStringLiteral("Form_debug"));
    setWindowTitle(tr("DEBUG"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    CreateComponents();
    setFixedWidth(console_width - 2 * SizingBorder);
    resize(width(), 212 + menuBar()->sizeHint().height());
    move(406, 5);
    FormCreate();
    EventHook::install(centralWidget(), QEvent::Resize, [this](QEvent*) {
        FormResize();
        return false;
    });
    // Ending the program closes every open window; only the technician's own
    // close of the console writes its settings file, or the program's end
    // when a quick button was edited since the file was last written.
    EventHook::install(
        qApp, QEvent::Quit,
        [this](QEvent*) {
            m_programEnding = true;
            // Still running after the closes: the end was called off.
            QTimer::singleShot(0, this, [this] { m_programEnding = false; });
            return false;
        },
        this);
    connect(qApp, &QCoreApplication::aboutToQuit, this, [this] {
        if (m_buttonsEdited)
            WriteSettings();
    });
    ConnectLineMonitor();
    ConnectLogView();
    ConnectReceptionFilter();
    ConnectValueEditor();
    ConnectQuickButtons();
    ConnectScriptTransfer();
}

TForm_debug::~TForm_debug() {
    if (m_driver)
        m_driver->OnRecString = nullptr;
}

QString TForm_debug::settingsFileName() {
    return QStringLiteral("debug ") + QCoreApplication::applicationName() + QStringLiteral(".ini");
}

void TForm_debug::FormCreate() {
    m_driver->OnRecString = [this](QObject*, int) { RecString(); };

    transfer_timer = new QTimer(this);
    transfer_timer->setObjectName(QStringLiteral("transfer_timer"));

    ReadSettings();

    _->addItems(CommandTable::descriptionLines());
    _->setCurrentIndex(0);
    _->lineEdit()->setCursorPosition(0); // show the line from its start

    for (int i = 0; i < _->count() && i < TableSize; ++i) {
        const QString line = _->itemText(i);
        const QString code = textBeforeBlank(line);
        qsizetype start = code.size();
        while (start < line.size() && line[start] == u' ')
            ++start;
        qsizetype end = start;
        while (end < line.size() && line[end] != u' ')
            ++end;
        const auto row = static_cast<std::size_t>(i);
        code_table[row] = code;
        key_table[row] = line.mid(start, end - start);
        auto* item = new QListWidgetItem(code + QStringLiteral("->") + key_table[row],
                                         CheckListBox_bloque_reception_rs);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Checked);
    }
    pass_table = key_table;
}

QString TForm_debug::textBeforeBlank(const QString& text) {
    const qsizetype blank = text.indexOf(u' ');
    return blank < 0 ? QString() : text.left(blank);
}

void TForm_debug::ReadSettings() {
    const std::optional<QStringList> lines = DebugSettings::read(m_settingsFile);
    if (!lines)
        return; // no file, or unreadable: the buttons keep their default texts
    for (int n = 1; n <= QuickButtonCount; ++n) {
        QPushButton* button = BitBtn_ADBG[static_cast<std::size_t>(n - 1)];
        button->setText(DebugSettings::value(*lines, QStringLiteral("desc%1").arg(n)));
        button->setToolTip(DebugSettings::value(*lines, QStringLiteral("adon%1").arg(n)));
    }
}

void TForm_debug::WriteSettings() {
    QStringList lines;
    for (int n = 1; n <= QuickButtonCount; ++n) {
        const QPushButton* button = BitBtn_ADBG[static_cast<std::size_t>(n - 1)];
        lines << QStringLiteral("desc%1=").arg(n) + button->text()
              << QStringLiteral("adon%1=").arg(n) + button->toolTip();
    }
    // A failure is warned of on the standard error only; the edits are tried
    // again at the program's end.
    if (DebugSettings::write(m_settingsFile, lines))
        m_buttonsEdited = false;
}

bool TForm_debug::event(QEvent* e) {
    if (e->type() == QEvent::WindowActivate)
        ErrorReport::guarded([this] { FormActivate(); });
    return QMainWindow::event(e);
}

void TForm_debug::FormActivate() {
    if (!first_activation)
        return;
    first_activation = false;
    const QScreen* desktop = screen();
    if (!desktop)
        return;
    const int outer = desktop->geometry().height() -
                      (frameGeometry().top() + BitBtn_clear->height()) - ScreenMargin;
    const int frame = frameGeometry().height() - height();
    resize(width(), outer - frame);
}

void TForm_debug::FormResize() {
    const int clientHeight = centralWidget()->height();
    const int top = Memo_env->y();
    const int memoHeight = std::max(0, clientHeight - top - BitBtn_clear->height() - BottomMargin);
    Memo_env->resize(Memo_env->width(), memoHeight);
    Memo_recu->resize(Memo_recu->width(), memoHeight);
    CheckListBox_bloque_reception_rs->resize(CheckListBox_bloque_reception_rs->width(),
                                             memoHeight + ListBelowMemos);
    BitBtn_clear->move(BitBtn_clear->x(), top + memoHeight);
}

void TForm_debug::closeEvent(QCloseEvent* e) {
    ErrorReport::guarded([this] { FormClose(); });
    e->accept(); // the console only hides; it lives until the program ends
}

bool TForm_debug::focusNextPrevChild(bool next) {
    return TabByPlace::step(this, next) || QMainWindow::focusNextPrevChild(next);
}

void TForm_debug::FormClose() {
    if (!m_programEnding)
        WriteSettings();
}

void TForm_debug::Driver_envoie(const QString& text) {
    // The port takes only non-empty texts; an empty command sends nothing.
    if (!text.isEmpty())
        m_driver->SendRaw(Cp1252::encode(text));
}

QString TForm_debug::driver_receive_string() const {
    return Cp1252::decode(m_driver->receivedString());
}
