// SPDX-License-Identifier: GPL-3.0-or-later
// The log's view: its context menu saves it and switches arrival times; the
// view itself follows new lines while it is at its end.
#include "Debug.h"

#include "Errors.h"
#include "LogView.h"
#include "TextFile.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QMenu>
#include <QMessageBox>
#include <QTime>

// The two actions are made once and owned by the form; each context menu adds them to a fresh
// standard menu.
void TForm_debug::ConnectLogView() {
    saveLogAction = new QAction(tr("&Save log..."), this);
    saveLogAction->setObjectName(QStringLiteral("saveLogAction"));
    connect(saveLogAction, &QAction::triggered, this,
            guardedSlot(this, &TForm_debug::chooseLogFile));
    arrivalTimesAction = new QAction(tr("Show arrival times"), this);
    arrivalTimesAction->setObjectName(QStringLiteral("arrivalTimesAction"));
    arrivalTimesAction->setCheckable(true); // off: the log's own line format

    Memo_recu->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(Memo_recu, &QWidget::customContextMenuRequested, this, [this](QPoint pos) {
        QMenu* menu = Memo_recu->createStandardContextMenu();
        // The standard menu is a new menu owned by the caller; popup does not wait, so the menu
        // deletes itself once closed.
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->addSeparator();
        menu->addAction(saveLogAction);
        menu->addAction(arrivalTimesAction);
        menu->popup(Memo_recu->viewport()->mapToGlobal(pos));
    });
}

void TForm_debug::appendToLog(const QByteArray& reply) {
    // Arrival times are milliseconds since midnight when the action is checked, and -1 otherwise.
    Memo_recu->appendLine(
        reply, arrivalTimesAction->isChecked() ? QTime::currentTime().msecsSinceStartOfDay() : -1);
}

void TForm_debug::chooseLogFile() {
    QFileDialog dialog(this, tr("Save log"), QDir::currentPath());
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters({tr("Text files (*.txt)"), tr("All files (*)")});
    // A name typed without a suffix gets .txt.
    dialog.setDefaultSuffix(QStringLiteral("txt"));
    // Cancel, or no file chosen, saves nothing.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    saveLog(dialog.selectedFiles().constFirst());
}

// Returns true on success; on failure it warns with the native path and the error text and returns
// false.
bool TForm_debug::saveLog(const QString& path) {
    // Written aside and renamed: a failed save leaves an older file whole.
    QString text = Memo_recu->toPlainText();
    // A final newline ends the last line; an empty log is written as an empty file.
    if (!text.isEmpty())
        text += u'\n';
    // TextFile::write returns no value on success and an error text otherwise.
    const std::optional<QString> error = TextFile::write(path, text.toUtf8());
    if (!error)
        return true;
    QMessageBox::warning(
        this, QCoreApplication::applicationName(),
        tr("The log could not be saved to %1: %2").arg(QDir::toNativeSeparators(path), *error));
    return false;
}
