// SPDX-License-Identifier: GPL-3.0-or-later
// The script transfer: a text file sent to the device line by line or
// character by character, paced by transfer_timer.
#include "Debug.h"

#include "Errors.h"
#include "ScriptFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QScrollBar>
#include <QTimer>

namespace {

// The open dialog's fixed filters: description|pattern pairs.
const QString ScriptFilters = QStringLiteral("Fichier Text| *.txt|Fichier Doc|*.doc|Fichier "
                                             "Wri|*.wri|Fichier Html|*.html|Fichier Htm|*.htm");

// Splits the pipe-separated list into description and pattern pairs and builds Qt's "description
// (pattern)" form: "Fichier Text" and " *.txt" give "Fichier Text ( *.txt)". The i + 1 bound drops
// a trailing description that has no pattern.
QStringList nameFilters() {
    const QStringList parts = ScriptFilters.split(u'|');
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2)
        filters << parts[i] + QStringLiteral(" (") + parts[i + 1] + u')';
    return filters;
}

} // namespace

void TForm_debug::ConnectScriptTransfer() {
    connect(Envoiedefichiertxttoutcollertxt1, &QAction::triggered, this,
            guardedSlot(this, &TForm_debug::Envoiedefichiertxttoutcollertxt1Click));
    connect(Stop1, &QAction::triggered, this, [this] { Stop1Click(); });
    // Accurate timing is requested because the interval is the pause between pieces sent to the
    // device, and Qt's default coarse timer may fire several percent early or late.
    transfer_timer->setTimerType(Qt::PreciseTimer);
    connect(transfer_timer, &QTimer::timeout, this,
            guardedSlot(this, &TForm_debug::evenement_tempo));
    connect(ScrollBar_duration, &QScrollBar::valueChanged, this,
            [this] { ScrollBar_durationScroll(); });

    // The dialog's title, mode and filters are set once here, so each click only has to reset its
    // directory and chosen filter.
    OpenDialog1->setWindowTitle(tr("Charger script,   Norrel..."));
    OpenDialog1->setAcceptMode(QFileDialog::AcceptOpen);
    OpenDialog1->setFileMode(QFileDialog::ExistingFile);
    OpenDialog1->setNameFilters(nameFilters());
}

void TForm_debug::Envoiedefichiertxttoutcollertxt1Click() {
    // A running transfer ends here, whatever the dialog's outcome.
    transfer_timer->stop();
    // The timer is stopped and the scroll bar enabled before the dialog opens, so a cancelled
    // dialog leaves no transfer running and the delay adjustable. LoadScript replaces this
    // interval with the one for the script's mode.
    transfer_timer->setInterval(ScrollBar_duration->value() + 10);
    ScrollBar_duration->setEnabled(true);

    OpenDialog1->setDirectory(QDir::currentPath());
    // Each open starts in the process's current directory on the first filter, not on the user's
    // last choice.
    OpenDialog1->selectNameFilter(OpenDialog1->nameFilters().constFirst());
    if (OpenDialog1->exec() != QDialog::Accepted)
        return;
    // value(0) yields an empty path when nothing was selected, and that case loads nothing.
    const QString path = OpenDialog1->selectedFiles().value(0);
    if (!path.isEmpty())
        LoadScript(path);
}

// The title and script change only after a read that succeeded: an unreadable file is dropped
// silently, and an oversized or binary one is reported while the current script is kept. An empty
// file still replaces the script, so a later scroll finds no lines and does nothing.
void TForm_debug::LoadScript(const QString& path) {
    const ScriptFile::LoadResult loaded = ScriptFile::load(path);
    const QString shown = QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
    switch (loaded.status) {
    case ScriptFile::LoadResult::Unreadable:
        return;
    case ScriptFile::LoadResult::TooLarge:
        QMessageBox::warning(this, QCoreApplication::applicationName(),
                             tr("%1 is not loaded: a script may hold at most %2 bytes.")
                                 .arg(shown)
                                 .arg(ScriptFile::MaxBytes));
        return;
    case ScriptFile::LoadResult::NotText:
        QMessageBox::warning(this, QCoreApplication::applicationName(),
                             tr("%1 is not loaded: it is not a text file.").arg(shown));
        return;
    case ScriptFile::LoadResult::Empty:
    case ScriptFile::LoadResult::Loaded:
        break;
    }
    setWindowTitle(tr("DEBUG") + QStringLiteral("  ") + shown);
    script_lines = loaded.lines;
    script_text = ScriptFile::scriptText(script_lines);
    if (script_lines.isEmpty())
        return; // an empty file is an empty script: nothing to send
    // The mode, start position and interval are derived together. A 12-character first line gives
    // Character mode, position 1, and with a delay of 50 a tick every 60 ms. A 5-character first
    // line gives Line mode, position 0, and 80 ms per line.
    const ScriptFile::Mode mode = ScriptFile::modeOf(script_lines);
    script_pos = ScriptFile::startPosition(mode);
    transfer_interval = ScriptFile::intervalFor(mode, ScrollBar_duration->value());
    transfer_timer->setInterval(transfer_interval);
    transfer_timer->start();
    // The scroll bar stays disabled while the timer runs. Each way the transfer can stop (the end
    // of the script, Stop, or a new load) enables it again.
    ScrollBar_duration->setEnabled(false);
}

// Sends one piece per tick. When the script is exhausted, nextPiece has already reset script_pos
// to the mode's start, so a restarted timer would send the script again from its beginning.
void TForm_debug::evenement_tempo() {
    const ScriptFile::Mode mode = ScriptFile::modeOf(script_lines);
    if (const auto piece = ScriptFile::nextPiece(mode, script_lines, script_text, script_pos)) {
        Driver_envoie(*piece); // an empty line sends nothing and the transfer goes on
        return;
    }
    transfer_timer->stop();
    ScrollBar_duration->setEnabled(true);
}

// script_pos is left where it stopped; only LoadScript sets it to the start again.
void TForm_debug::Stop1Click() {
    transfer_timer->stop();
    ScrollBar_duration->setEnabled(true);
}

// Before any script is loaded there is no mode, so the label is not updated either.
// QTimer::setInterval on a running timer restarts it with the new pace at once.
void TForm_debug::ScrollBar_durationScroll() {
    if (script_lines.isEmpty())
        return;
    const int delay = ScrollBar_duration->value();
    transfer_interval = ScriptFile::intervalFor(ScriptFile::modeOf(script_lines), delay);
    transfer_timer->setInterval(transfer_interval);
    Label_scroll_timer->setText(QString::number(delay));
}
