// SPDX-License-Identifier: GPL-3.0-or-later
// The script transfer: a text file sent to the device through a real
// pseudo-terminal, paced by the console's timer.
#include "ConsoleFixture.h"
#include "ModalAnswers.h"

#include <QAction>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QScrollBar>
#include <QTimer>

namespace {

// Time for a whole short transfer on a busy machine.
constexpr int TransferMs = 10000;

// Base is either LinkedConsoleTest, with a pseudo-terminal behind the console, or ConsoleTest,
// with the port closed; the helpers below work with both.
template <class Base> class ScriptFixture : public Base {
protected:
    TForm_debug& c() { return this->console(); }

    // A file in the test's current directory; returns its full path.
    QString script(const QString& name, const QByteArray& bytes) {
        // The file lies in the test's work folder, so the open dialog in the menu test finds it in
        // the current directory.
        return this->workFolder().write(name, bytes);
    }

    // The transfer runs exactly while the console's transfer timer is active.
    bool running() { return c().transfer_timer->isActive(); }

    // The next count bytes that the console sent, waiting for them; the
    // driver's own device-type queries are left out.
    QByteArray received(qsizetype count, int timeoutMs = TransferMs) {
        // Reads until count bytes have arrived or the deadline passes, so a short result means the
        // console sent too little; every "?" is removed, so scripts in these tests contain no "?".
        QByteArray bytes;
        QDeadlineTimer deadline(timeoutMs);
        while (bytes.size() < count && !deadline.hasExpired())
            bytes += this->pty.readAtLeast(1, int(deadline.remainingTime())).replace("?", "");
        return bytes;
    }

    bool finished() {
        // The end of a transfer both stops the timer and enables the delay bar again; both must
        // hold.
        return waitFor([this] { return !running(); }, TransferMs) &&
               c().ScrollBar_duration->isEnabled();
    }

    // Holds the timer back so that the test gives the ticks itself.
    void tickByHand() { c().transfer_timer->setInterval(3600 * 1000); }

    // Moves the delay bar as a drag of its slider does.
    void dragDelay(int position) {
        // Moving the slider and then triggering SliderMove makes the bar react as it does to a
        // user drag.
        c().ScrollBar_duration->setSliderPosition(position);
        c().ScrollBar_duration->triggerAction(QAbstractSlider::SliderMove);
    }

    QString caption(const QString& path) {
        // The console's title is "DEBUG", two blanks and the path with native separators.
        return QStringLiteral("DEBUG  ") + QDir::toNativeSeparators(path);
    }
};

using ScriptTransfer = ScriptFixture<LinkedConsoleTest>;
using ScriptTransferClosedPort = ScriptFixture<ConsoleTest>;

TEST_F(ScriptTransfer, LineModeSendsEachLineUnchangedAndEnds) {
    // The file mixes CRLF, LF, an empty CRLF line and a lone CR; its first line has four
    // characters, so line mode is used with a period of 30.
    const QString path = script(QStringLiteral("lines.txt"), "128h\r\n5v\n\r\n50h\r2@");
    c().LoadScript(path);
    EXPECT_TRUE(running());
    EXPECT_EQ(c().transfer_interval, 30);
    EXPECT_EQ(c().transfer_timer->interval(), 30);
    EXPECT_FALSE(c().ScrollBar_duration->isEnabled());
    EXPECT_EQ(c().windowTitle(), caption(path));

    // The empty line sends nothing and the transfer goes on.
    EXPECT_EQ(received(11), QByteArray("128h5v50h2@"));
    EXPECT_TRUE(finished());
    // After the end the position is back at 0 and nothing more is sent.
    EXPECT_EQ(c().script_pos, 0);
    EXPECT_EQ(sent(300), QByteArray());
    EXPECT_EQ(c().windowTitle(), caption(path)); // still after the end
}

TEST_F(ScriptTransfer, CharacterModeSendsEveryCharacterWithTheLineEnds) {
    c().LoadScript(script(QStringLiteral("chars.txt"), "0123456789\r\n5h"));
    // The first line has ten characters, so character mode is used: the period is 10 and the
    // position starts at 1.
    EXPECT_EQ(c().transfer_interval, 10);
    EXPECT_EQ(c().script_pos, 1);
    // The last line "5h" has no line end in the file, but CR LF is still sent after it, giving 16
    // bytes.
    EXPECT_EQ(received(16), QByteArray("0123456789\r\n5h\r\n"));
    EXPECT_TRUE(finished());
    EXPECT_EQ(c().script_pos, 1);
}

TEST_F(ScriptTransfer, CharacterModeTakesOneTickPerCharacterAndOneToEnd) {
    c().LoadScript(script(QStringLiteral("chars.txt"), "0123456789\r\n5h\r\n"));
    tickByHand();
    QByteArray far;
    // Each of the 16 ticks sends one byte and leaves the transfer running; only the 17th tick
    // stops it and enables the delay bar again.
    for (int tick = 1; tick <= 16; ++tick) {
        c().evenement_tempo();
        ASSERT_TRUE(running()) << "tick " << tick;
        far += received(1);
        EXPECT_EQ(far.size(), tick);
    }
    EXPECT_EQ(far, QByteArray("0123456789\r\n5h\r\n"));
    c().evenement_tempo();
    EXPECT_FALSE(running());
    EXPECT_TRUE(c().ScrollBar_duration->isEnabled());
}

TEST_F(ScriptTransfer, LineModeTakesOneTickPerLineAndOneToEnd) {
    c().LoadScript(script(QStringLiteral("lines.txt"), "1h\r\n\r\n2h\r\n"));
    tickByHand();
    const QList<QByteArray> expected{"1h", "", "2h"};
    for (const QByteArray& line : expected) {
        c().evenement_tempo();
        ASSERT_TRUE(running());
        // An empty line sends no bytes, so sent(200) confirms that nothing came instead of waiting
        // for bytes.
        EXPECT_EQ(line.isEmpty() ? sent(200) : received(line.size()), line);
    }
    c().evenement_tempo();
    EXPECT_FALSE(running());
}

struct ModeCase {
    const char* firstLine;
    int interval;
    int startPos;
};

class TransferMode : public ScriptTransfer, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(TransferMode, ChosenByTheFirstLinesLength) {
    // Only the length of the first line varies; a second line follows so the script is never a
    // single line.
    c().LoadScript(script(QStringLiteral("mode.txt"), QByteArray(GetParam().firstLine) + "\r\n1h"));
    EXPECT_EQ(c().transfer_interval, GetParam().interval);
    EXPECT_EQ(c().transfer_timer->interval(), GetParam().interval);
    EXPECT_EQ(c().script_pos, GetParam().startPos);
    // Stops the transfer so that no tick runs after the checks.
    c().Stop1Click();
}

// Nine characters still give line mode (30, position 0); ten or twenty give character mode (10,
// position 1).
INSTANTIATE_TEST_SUITE_P(Lengths, TransferMode,
                         ::testing::Values(ModeCase{"", 30, 0}, ModeCase{"128h", 30, 0},
                                           ModeCase{"123456789", 30, 0},
                                           ModeCase{"0123456789", 10, 1},
                                           ModeCase{"01234567890123456789", 10, 1}));

TEST_F(ScriptTransfer, StopHaltsWithoutResetting) {
    c().LoadScript(script(QStringLiteral("lines.txt"), "1h\r\n2h\r\n3h\r\n"));
    tickByHand();
    // One tick sends the first line, so the position is 1 when Stop is triggered.
    c().evenement_tempo();
    EXPECT_EQ(received(2), QByteArray("1h"));
    c().Stop1->trigger();
    EXPECT_FALSE(running());
    EXPECT_TRUE(c().ScrollBar_duration->isEnabled());
    // Stop keeps the position where it was instead of going back to 0.
    EXPECT_EQ(c().script_pos, 1);
    // Events keep being processed for 150 ms, yet nothing more is sent, because the timer is
    // stopped.
    pumpEvents(150);
    EXPECT_EQ(sent(100), QByteArray());
}

TEST_F(ScriptTransfer, DelayBarSetsThePeriodAndItsLabel) {
    // Before any script the bar's label and period stay unchanged, but the bar keeps position 100,
    // so the first script below runs with a delay of 100.
    dragDelay(100); // no script yet: nothing changes
    EXPECT_EQ(c().Label_scroll_timer->text(), QStringLiteral("delai transfert"));
    EXPECT_EQ(c().transfer_interval, 10);

    c().LoadScript(script(QStringLiteral("lines.txt"), "128h\r\n"));
    // Line mode, 30 plus the delay of 100.
    EXPECT_EQ(c().transfer_interval, 130);
    ASSERT_TRUE(finished());
    // Moving to 0 first makes the move back to 100 a real change the bar reacts to.
    dragDelay(0);
    dragDelay(100);
    EXPECT_EQ(c().Label_scroll_timer->text(), QStringLiteral("100"));
    // With no transfer running the period follows the bar: still 130, and the timer stays stopped.
    EXPECT_EQ(c().transfer_interval, 130);
    EXPECT_EQ(c().transfer_timer->interval(), 130);
    EXPECT_FALSE(running()); // scrolling starts nothing

    // The next start takes its mode from the new file.
    c().LoadScript(script(QStringLiteral("chars.txt"), "0123456789\r\n"));
    // Character mode with the same delay: 10 plus 100.
    EXPECT_EQ(c().transfer_interval, 110);
    c().Stop1Click();
    // After Stop the bar works again: 1024 plus 10 gives 1034.
    dragDelay(1024);
    EXPECT_EQ(c().Label_scroll_timer->text(), QStringLiteral("1024"));
    EXPECT_EQ(c().transfer_interval, 1034);
}

// The open dialog as the technician meets it, answered by the test.
TEST_F(ScriptTransfer, MenuOpensTheDialogAndStartsTheChosenFile) {
    // ModalAnswers answers the file dialog when it opens; the lambda records what the dialog
    // showed and then chooses the file.
    const QString path = script(QStringLiteral("menu.txt"), "7h\r\n");
    QString title;
    QStringList filters;
    QString selectedFilter;
    QString directory;
    ModalAnswers<QFileDialog> dialogs({[&](QFileDialog* dialog) {
        title = dialog->windowTitle();
        filters = dialog->nameFilters();
        selectedFilter = dialog->selectedNameFilter();
        directory = dialog->directory().absolutePath();
        // The technician types the name; selectFile() would race the
        // dialog's directory loading.
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        // This ASSERT ends only the lambda; the checks after trigger() then fail on an unchanged
        // title.
        ASSERT_NE(name, nullptr);
        name->setText(path);
        static_cast<QDialog*>(dialog)->accept(); // as the Open button does
    }});
    c().Envoiedefichiertxttoutcollertxt1->trigger();
    EXPECT_EQ(dialogs.count(), 1);
    // The dialog's title, filters and starting directory are checked exactly as the console sets
    // them.
    EXPECT_EQ(title, QStringLiteral("Charger script,   Norrel..."));
    EXPECT_EQ(filters,
              QStringList({"Fichier Text ( *.txt)", "Fichier Doc (*.doc)", "Fichier Wri (*.wri)",
                           "Fichier Html (*.html)", "Fichier Htm (*.htm)"}));
    // The first filter, the .txt one, is selected when the dialog opens.
    EXPECT_EQ(selectedFilter, filters.value(0));
    EXPECT_EQ(directory, QDir::currentPath());
    EXPECT_EQ(c().windowTitle(), caption(path));
    EXPECT_EQ(received(2), QByteArray("7h"));
    EXPECT_TRUE(finished());
}

TEST_F(ScriptTransfer, CancellingANewChoiceLeavesTheTransferStopped) {
    // 500 lines at 30 ms each keep the transfer running while the dialog is open.
    const QString path = script(QStringLiteral("long.txt"), QByteArray("1h\r\n").repeated(500));
    c().LoadScript(path);
    ASSERT_TRUE(running());
    ModalAnswers<QFileDialog> dialogs({[](QFileDialog* dialog) { dialog->reject(); }});
    c().Envoiedefichiertxttoutcollertxt1->trigger();
    EXPECT_EQ(dialogs.count(), 1);
    // Cancelling keeps the stop done when the dialog opened: no transfer runs, the bar is enabled
    // and the title still names the earlier file.
    EXPECT_FALSE(running());
    EXPECT_TRUE(c().ScrollBar_duration->isEnabled());
    EXPECT_EQ(c().windowTitle(), caption(path));
}

TEST_F(ScriptTransfer, UnreadableFileIsIgnoredSilently) {
    c().LoadScript(script(QStringLiteral("first.txt"), "1h\r\n"));
    ASSERT_TRUE(finished());
    const QString before = c().windowTitle();
    // Takes the bytes of the first transfer so that they do not count later.
    sent(200);

    // A missing file and a directory are both ignored without a message: the earlier title and
    // script stay.
    c().LoadScript(QDir::current().absoluteFilePath(QStringLiteral("missing.txt")));
    c().LoadScript(QDir::currentPath()); // a directory
    EXPECT_FALSE(running());
    EXPECT_EQ(c().windowTitle(), before);
    EXPECT_EQ(c().script_lines, QStringList{"1h"});
}

TEST_F(ScriptTransfer, AnEmptyFileGivesAnEmptyScript) {
    c().LoadScript(script(QStringLiteral("first.txt"), "1h\r\n"));
    ASSERT_TRUE(finished());
    const QString empty = script(QStringLiteral("empty.txt"), "");
    // An empty file is taken as a script with no lines: the title changes, nothing runs and the
    // delay bar is enabled.
    c().LoadScript(empty);
    EXPECT_FALSE(running());
    EXPECT_TRUE(c().ScrollBar_duration->isEnabled());
    EXPECT_EQ(c().windowTitle(), caption(empty));
    EXPECT_TRUE(c().script_lines.isEmpty());

    // Without a script the delay bar changes no period.
    const int period = c().transfer_timer->interval();
    // With no lines the bar changes neither the timer period nor transfer_interval, which stays at
    // 30 from the first script.
    dragDelay(200);
    EXPECT_EQ(c().transfer_timer->interval(), period);
    EXPECT_EQ(c().transfer_interval, 30);
}

struct RefusedCase {
    const char* name;
    QByteArray bytes;
    const char* message;
};

class RefusedFile : public ScriptTransfer, public ::testing::WithParamInterface<RefusedCase> {};

// Such files are refused with a message; nothing is sent, nothing changes.
TEST_P(RefusedFile, IsReportedAndNotSent) {
    // The title before loading must still be there after the refusal.
    const QString title = c().windowTitle();
    const QString path = script(QStringLiteral("refused.doc"), GetParam().bytes);
    QString text;
    // Takes the text of the one message box and accepts it, so LoadScript() can go on.
    ModalAnswers<QMessageBox> boxes({[&](QMessageBox* box) {
        text = box->text();
        box->accept();
    }});
    c().LoadScript(path);
    EXPECT_EQ(boxes.count(), 1);
    // The message is the path with native separators followed by the reason for the case.
    EXPECT_EQ(text, QDir::toNativeSeparators(path) + QString::fromLatin1(GetParam().message));
    EXPECT_FALSE(running());
    EXPECT_EQ(c().windowTitle(), title);
    EXPECT_TRUE(c().script_lines.isEmpty());
    EXPECT_EQ(sent(300), QByteArray());
}

// The Binary case holds NUL bytes and is refused as not text; the TooLarge case is 2 MiB, twice
// the limit named in its message.
INSTANTIATE_TEST_SUITE_P(
    Files, RefusedFile,
    ::testing::Values(RefusedCase{"Binary", QByteArray("\xd0\xcf\x11\xe0\0\0\x01h\r\n", 10),
                                  " is not loaded: it is not a text file."},
                      RefusedCase{"TooLarge", QByteArray(2 * 1024 * 1024, '1'),
                                  " is not loaded: a script may hold at most 1048576 bytes."}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ScriptTransferClosedPort, RunsThroughWithTheSendsDropped) {
    // With the port closed each send is dropped, but the timer still runs the script through to
    // the end.
    c().LoadScript(script(QStringLiteral("lines.txt"), "1h\r\n2h\r\n"));
    EXPECT_TRUE(running());
    EXPECT_TRUE(finished());
    // The position goes back to 0 as it does after a transfer on an open port.
    EXPECT_EQ(c().script_pos, 0);
}

} // namespace
