// SPDX-License-Identifier: GPL-3.0-or-later
// The log's view: it follows new lines while it is at its end, its context
// menu saves it and switches arrival times, Ctrl+Home and Ctrl+End move to
// its start and end.
#include "Debug.h"

#include "Errors.h"
#include "EventHook.h"
#include "TextFile.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QKeyEvent>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextDocument>
#include <QTime>

void TForm_debug::ConnectLogView() {
    QScrollBar* bar = Memo_recu->verticalScrollBar();
    // At its end the view follows: new lines, a reopened window and a new
    // height all keep the last line in view. Scrolled up, it stays put. The
    // bar's own moves are not watched: a page step in the view's trough moves
    // it without a signal.
    connect(bar, &QScrollBar::rangeChanged, this, [this, bar](int, int maximum) {
        if (bar->value() >= m_logEnd)
            bar->setValue(maximum);
        m_logEnd = maximum;
    });

    // A read-only view knows Home and End but not the document keys.
    EventHook::install(Memo_recu, QEvent::KeyPress, [bar](QEvent* e) {
        const auto* key = static_cast<QKeyEvent*>(e);
        if (key->matches(QKeySequence::MoveToStartOfDocument))
            bar->triggerAction(QAbstractSlider::SliderToMinimum);
        else if (key->matches(QKeySequence::MoveToEndOfDocument))
            bar->triggerAction(QAbstractSlider::SliderToMaximum);
        else
            return false;
        return true;
    });

    saveLogAction = new QAction(tr("Save log..."), this);
    saveLogAction->setObjectName(QStringLiteral("saveLogAction"));
    connect(saveLogAction, &QAction::triggered, this,
            guardedSlot(this, &TForm_debug::chooseLogFile));
    arrivalTimesAction = new QAction(tr("Show arrival times"), this);
    arrivalTimesAction->setObjectName(QStringLiteral("arrivalTimesAction"));
    arrivalTimesAction->setCheckable(true); // off: the log's own line format

    Memo_recu->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(Memo_recu, &QWidget::customContextMenuRequested, this, [this](QPoint pos) {
        QMenu* menu = Memo_recu->createStandardContextMenu();
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->addSeparator();
        menu->addAction(saveLogAction);
        menu->addAction(arrivalTimesAction);
        menu->popup(Memo_recu->viewport()->mapToGlobal(pos));
    });
}

void TForm_debug::appendToLog(const QString& line) {
    // Not appendPlainText: that pulls a shown view to the end even while the
    // technician reads further up. Following is left to the scroll bar.
    QTextCursor end(Memo_recu->document());
    end.movePosition(QTextCursor::End);
    if (!Memo_recu->document()->isEmpty())
        end.insertBlock();
    end.insertText(line);
}

QString TForm_debug::arrivalStamp() const {
    if (!arrivalTimesAction->isChecked())
        return {};
    return QTime::currentTime().toString(QStringLiteral("hh:mm:ss.zzz")) + QStringLiteral("   ");
}

void TForm_debug::chooseLogFile() {
    QFileDialog dialog(this, tr("Save log"), QDir::currentPath());
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters({tr("Text files (*.txt)"), tr("All files (*)")});
    dialog.setDefaultSuffix(QStringLiteral("txt"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    saveLog(dialog.selectedFiles().constFirst());
}

bool TForm_debug::saveLog(const QString& path) {
    // Written aside and renamed: a failed save leaves an older file whole.
    QString text = Memo_recu->toPlainText();
    if (!text.isEmpty())
        text += u'\n';
    const std::optional<QString> error = TextFile::write(path, text.toUtf8());
    if (!error)
        return true;
    QMessageBox::warning(
        this, QCoreApplication::applicationName(),
        tr("The log could not be saved to %1: %2").arg(QDir::toNativeSeparators(path), *error));
    return false;
}
