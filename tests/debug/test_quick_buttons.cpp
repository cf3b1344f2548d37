// SPDX-License-Identifier: GPL-3.0-or-later
// The 26 quick command buttons: left click sends, right click edits.
#include "ConsoleFixture.h"
#include "EventHook.h"
#include "ModalAnswers.h"
#include "SendMouse.h"
#include "SignalCloser.h"

#include <QFile>
#include <QFileInfo>
#include <QInputDialog>
#include <QPushButton>
#include <QTest>
#include <csignal>

namespace {

// What an input dialog showed.
struct Asked {
    // initial is the dialog's text value when it opened, and prompt is its label.
    QString title, prompt, initial;
    bool operator==(const Asked&) const = default;
};

// PrintTo lets googletest show an Asked as its three fields when a comparison fails.
void PrintTo(const Asked& a, std::ostream* os) {
    *os << "{" << qPrintable(a.title) << "|" << qPrintable(a.prompt) << "|" << qPrintable(a.initial)
        << "}";
}

const QString DescriptionTitle = QStringLiteral("Entrer description d'addressage");
const QString CommandTitle = QStringLiteral("Entrer l'addresse et/ou la donnée");
const QString DefaultCaption = QStringLiteral("..@..> Click");

class QuickButtons : public LinkedConsoleTest {
protected:
    void SetUp() override {
        LinkedConsoleTest::SetUp();
        console().show();
        // Tall enough for the lowest button (top 640) to come into view.
        console().resize(console().width(), 720);
    }

    // Buttons are numbered from 1, as in their object names, while the array is indexed from 0.
    QPushButton* button(int n) { return console().BitBtn_ADBG[static_cast<std::size_t>(n - 1)]; }

    // Through the window, as the window system delivers it: the button
    // leaves the right press to its parent, yet the release is its own.
    static void rightClick(QPushButton* target) {
        QWidget* window = target->window();
        const QPoint pos = target->mapTo(window, target->rect().center());
        QTest::mouseClick(window->windowHandle(), Qt::RightButton, {}, pos);
    }

    // An answer that notes what the dialog showed, then types the text and
    // presses OK, or presses Cancel when text is null.
    ModalAnswers<QInputDialog>::Answer answer(const QString& text) {
        return [this, text](QInputDialog* dialog) {
            // What the dialog showed is recorded first, before the answer changes its text, so
            // initial is the value the dialog opened with.
            asked.append({dialog->windowTitle(), dialog->labelText(), dialog->textValue()});
            if (text.isNull()) {
                dialog->reject();
                return;
            }
            auto* field = dialog->findChild<QLineEdit*>();
            ASSERT_NE(field, nullptr);
            // Select all and Backspace empty the field first, so the typed text replaces the
            // dialog's initial value instead of adding to it.
            field->selectAll();
            QTest::keyClick(field, Qt::Key_Backspace);
            for (const QChar ch : text) // QTest::keyClicks knows ASCII keys only
                QTest::sendKeyEvent(QTest::Click, field, Qt::Key_unknown, QString(ch),
                                    Qt::NoModifier);
            dialog->accept();
        };
    }

    // Edits a button through its two dialogs.
    void edit(int n, const QString& caption, const QString& command) {
        // Two answers are queued, one for the caption dialog and one for the command dialog. If a
        // third dialog opened, it would find no answer.
        ModalAnswers<QInputDialog> dialogs({answer(caption), answer(command)});
        rightClick(button(n));
        EXPECT_EQ(dialogs.count(), 2);
    }

    QList<Asked> asked;
};

TEST_F(QuickButtons, DefaultLooks) {
    for (int n = 1; n <= TForm_debug::QuickButtonCount; ++n) {
        EXPECT_EQ(button(n)->objectName(), QStringLiteral("BitBtn_ADBG_%1").arg(n));
        // A new button has the default caption and an empty tooltip. The tooltip is where a
        // button's command is kept, so an empty tooltip means an empty command.
        EXPECT_EQ(button(n)->text(), DefaultCaption);
        EXPECT_TRUE(button(n)->toolTip().isEmpty());
    }
}

TEST_F(QuickButtons, EmptyCommandSendsNothing) {
    QTest::mouseClick(button(1), Qt::LeftButton);
    EXPECT_EQ(sent(), QByteArray());
}

TEST_F(QuickButtons, LeftClickSendsTheStoredCommandUnchanged) {
    edit(2, QStringLiteral("Pointer"), QStringLiteral("4096@"));
    EXPECT_EQ(sent(), QByteArray()); // editing sends nothing
    QTest::mouseClick(button(2), Qt::LeftButton);
    EXPECT_EQ(sent(), QByteArray("4096@"));
    QTest::mouseClick(button(2), Qt::LeftButton);
    QTest::mouseClick(button(1), Qt::LeftButton);
    // The second click of button 2 sends the same command again, while the click of the empty
    // button 1 adds nothing to what was sent.
    EXPECT_EQ(sent(), QByteArray("4096@"));
    EXPECT_TRUE(console().pending_line.isEmpty());
    // A quick button sends on its own, without touching the pending line or the log.
    EXPECT_TRUE(console().Memo_recu->toPlainText().isEmpty());
}

TEST_F(QuickButtons, CommandWithBlanksAndCodePageCharactersGoesOutByteForByte) {
    edit(26, QStringLiteral("Two"), QStringLiteral("12@ 34> \u00e9"));
    QTest::mouseClick(button(26), Qt::LeftButton);
    // The é goes out as the single byte E9, and the blanks are sent as they are.
    EXPECT_EQ(sent(), QByteArray("12@ 34> \xe9"));
}

struct EditCase {
    const char* name;
    // A null QString answers Cancel, while an empty one answers OK with the field cleared.
    // CommandCleared uses the empty one.
    QString captionAnswer; // null: Cancel
    QString commandAnswer;
    QString caption;
    QString command;
};

class EditDialogs : public QuickButtons, public ::testing::WithParamInterface<EditCase> {};

// Both dialogs always come, in order; the second shows the caption as just set.
TEST_P(EditDialogs, CaptionThenCommand) {
    button(3)->setText(QStringLiteral("Old"));
    button(3)->setToolTip(QStringLiteral("7@"));
    {
        ModalAnswers<QInputDialog> dialogs(
            {answer(GetParam().captionAnswer), answer(GetParam().commandAnswer)});
        rightClick(button(3));
        EXPECT_EQ(dialogs.count(), 2);
    }
    ASSERT_EQ(asked.size(), 2);
    // The first dialog asks for the caption. It shows the command as its prompt and the old
    // caption as its text.
    EXPECT_EQ(asked[0], (Asked{DescriptionTitle, "7@", "Old"}));
    // The second dialog's prompt is the caption as it stands after the first dialog. If the
    // caption was cancelled, the prompt is still Old.
    EXPECT_EQ(asked[1], (Asked{CommandTitle, GetParam().caption, "7@"}));
    EXPECT_EQ(button(3)->text(), GetParam().caption);
    EXPECT_EQ(button(3)->toolTip(), GetParam().command);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, EditDialogs,
    ::testing::Values(EditCase{"BothOk", "New", "8>", "New", "8>"},
                      EditCase{"BothCancelled", QString(), QString(), "Old", "7@"},
                      EditCase{"CaptionCancelled", QString(), "9@", "Old", "9@"},
                      EditCase{"CommandCleared", "New", "", "New", ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(QuickButtons, OnlyTheRightButtonOpensTheDialogs) {
    ModalAnswers<QInputDialog> dialogs({});
    QTest::mouseClick(button(4), Qt::LeftButton);
    const QPoint centre = button(4)->rect().center();
    // Only a middle-button release is sent, so a release alone, of any button other than the right
    // one, must not open the dialogs.
    sendMouse(button(4), QEvent::MouseButtonRelease, centre, Qt::MiddleButton, Qt::NoButton);
    pumpEvents(100);
    EXPECT_EQ(dialogs.count(), 0);
}

TEST_F(QuickButtons, ClearedCommandSendsNothingAndIsSavedEmpty) {
    edit(1, QStringLiteral("Reset"), QStringLiteral("1@"));
    edit(1, QStringLiteral("Reset"), QString(""));
    QTest::mouseClick(button(1), Qt::LeftButton);
    EXPECT_EQ(sent(), QByteArray());
    console().close();
    QFile file(settingsPath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The settings file uses CR LF line endings, so each piece left after splitting on LF still
    // ends in CR.
    const QList<QByteArray> lines = file.readAll().split('\n');
    ASSERT_GE(lines.size(), 2);
    EXPECT_EQ(lines[0], QByteArray("desc1=Reset\r"));
    EXPECT_EQ(lines[1], QByteArray("adon1=\r"));
}

TEST_F(QuickButtons, EditsSurviveTheNextProgramStart) {
    edit(26, QStringLiteral("Pointer 26"), QStringLiteral("4096@"));
    console().close(); // the settings file is written here
    // The next console reads the settings file, so the edit must come back from that file.
    destroyConsole();
    EXPECT_EQ(button(26)->text(), QStringLiteral("Pointer 26"));
    EXPECT_EQ(button(26)->toolTip(), QStringLiteral("4096@"));
    // Buttons never edited come back with the default caption.
    EXPECT_EQ(button(25)->text(), DefaultCaption);
    QTest::mouseClick(button(26), Qt::LeftButton);
    EXPECT_EQ(sent(), QByteArray("4096@"));
}

// The program's end while the console is open, wired as the program wires
// it: a termination signal closes the main window, whose close ends the
// program.
struct EndCase {
    const char* name;
    // 0 stands for the technician closing the main window instead of raising a signal.
    int signal; // 0: the technician closes the main window
    bool edited;
};

class ProgramEnd : public QuickButtons, public ::testing::WithParamInterface<EndCase> {
protected:
    void endProgram(int signal) {
        QWidget mainWindow;
        // The hook queues quit and returns false, so the close itself goes on. The quit then ends
        // exec once control is back in the event loop.
        EventHook::install(&mainWindow, QEvent::Close, [](QEvent*) {
            QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
            return false;
        });
        mainWindow.show();
        // The closer turns a raised signal into a close of the main window, so a signal ends the
        // program along the same path as a close.
        SignalCloser closer([&mainWindow] { mainWindow.close(); });
        // The single shot fires only once exec is running, so the quit is queued into a loop that
        // will handle it.
        QTimer::singleShot(0, qApp, [&mainWindow, signal] {
            if (signal)
                ::raise(signal);
            else
                mainWindow.close();
        });
        QApplication::exec();
    }

    // A missing file gives an empty array, so checks on it fail instead of throwing.
    QByteArray settings() {
        QFile file(settingsPath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
};

TEST_P(ProgramEnd, WritesTheFileOnlyAfterAnEdit) {
    if (GetParam().edited)
        edit(3, QStringLiteral("Reset"), QStringLiteral("1Y"));
    endProgram(GetParam().signal);
    if (GetParam().edited) {
        EXPECT_TRUE(settings().contains("\r\ndesc3=Reset\r\nadon3=1Y\r\n"));
        // 26 buttons each write two lines, one for the caption and one for the command, which
        // makes 52 CR LF endings.
        EXPECT_EQ(settings().count("\r\n"), 52);
    } else {
        // Without an edit, nothing is written at program end, so no file appears at all.
        EXPECT_FALSE(QFileInfo::exists(settingsPath()));
    }
}

INSTANTIATE_TEST_SUITE_P(Ends, ProgramEnd,
                         ::testing::Values(EndCase{"SIGTERMAfterAnEdit", SIGTERM, true},
                                           EndCase{"SIGINTAfterAnEdit", SIGINT, true},
                                           EndCase{"MainWindowClosedAfterAnEdit", 0, true},
                                           EndCase{"SIGTERMWithoutEdit", SIGTERM, false},
                                           EndCase{"MainWindowClosedWithoutEdit", 0, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ProgramEnd, AnEditAlreadyWrittenIsNotWrittenAgain) {
    edit(3, QStringLiteral("Reset"), QStringLiteral("1Y"));
    console().close(); // written here
    console().show();
    QFile file(settingsPath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("desc1=changed outside\r\n");
    file.close();
    endProgram(0);
    // The edit was already written when the console closed. Ending the program must not write it
    // again, so the text written from outside survives.
    EXPECT_EQ(settings(), QByteArray("desc1=changed outside\r\n"));
}

TEST_F(ProgramEnd, DialogsAnsweredWithTheSameTextsAreNoEdit) {
    // Answering with the default caption and the empty command leaves everything as it was. An
    // edit that changes nothing must not cause a write.
    edit(4, DefaultCaption, QString(""));
    endProgram(SIGINT);
    EXPECT_FALSE(QFileInfo::exists(settingsPath()));
}

} // namespace
