// SPDX-License-Identifier: GPL-3.0-or-later
// The log's view: following new lines, its context menu (save, arrival
// times), the keys to its start and end, selecting and copying, and its
// bound on the lines it keeps.
#include "ConsoleFixture.h"
#include "MenuLetters.h"
#include "MessageBoxAnswer.h"
#include "ModalAnswers.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTest>
#include <QTime>
#include <unistd.h>

namespace {

// Every test here needs a shown and exposed window. Scroll positions, page steps and pixel points
// have real values only once the view has its size.
class LogViewTest : public ConsoleTest {
protected:
    void SetUp() override {
        ConsoleTest::SetUp();
        console().show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&console()));
    }

    LogView* log() { return console().Memo_recu; }
    QScrollBar* bar() { return log()->verticalScrollBar(); }

    // m_next carries on across calls, so each call continues the numbering (HP0, HP1, and so on,
    // modulo 256) instead of repeating lines. processEvents lets the view apply its scrolling
    // before the test checks it.
    void receiveLines(int count) {
        for (int i = 0; i < count; ++i)
            receive("HP" + QByteArray::number(m_next++ % 256));
        QApplication::processEvents();
    }

    // The end of the log lies wholly inside the view.
    bool endInView() { return log()->isLineInView(log()->lineCount() - 1); }

    // The first line wholly in view, as shown.
    QString topLine() {
        // When older lines have been dropped, the note about them takes the first row. The scroll
        // value is then one row ahead of the line index.
        const int note = log()->droppedCount() > 0 ? 1 : 0;
        return log()->lineText(bar()->value() - note);
    }

    // The point in the view of a character of a shown line.
    QPoint pointAt(const QString& text, int column) {
        // The point assumes a 4-pixel left margin and one scroll step per row. Adding half the
        // width of an M moves the x into the column-th character instead of onto its left edge.
        // For example, column 5 lands past the five characters of "HP128", in the first of the
        // three blanks.
        const int row = logLines().indexOf(text) + (log()->droppedCount() > 0 ? 1 : 0);
        const QFontMetrics fm = log()->fontMetrics();
        return {4 + fm.horizontalAdvance(text.left(column)) + fm.horizontalAdvance(u'M') / 2,
                (row - bar()->value()) * fm.lineSpacing() + fm.lineSpacing() / 2};
    }

    QByteArray readFile(const QString& path) {
        QFile file(path);
        // A missing or unreadable file yields an empty array, so a failed save shows up as a
        // mismatch and not as an error.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private:
    int m_next = 0;
};

TEST_F(LogViewTest, FollowsNewLinesAlsoAfterAReopen) {
    receiveLines(300);
    EXPECT_TRUE(endInView());

    console().close();
    // Lines keep arriving while the console is hidden, and the log must still take them in.
    receiveLines(30); // the type poll goes on while the console is hidden
    console().show();
    // The view lays itself out again only after it is shown, so following the end is checked with
    // waitFor instead of at once.
    EXPECT_TRUE(waitFor([&] { return endInView(); }));
    receiveLines(5);
    EXPECT_TRUE(endInView());
    EXPECT_EQ(bar()->value(), bar()->maximum());
}

TEST_F(LogViewTest, StaysPutWhileScrolledUpAndFollowsAgainAtTheEnd) {
    receiveLines(100);
    // A page up leaves the end of the log, and the view must then stop following new lines.
    bar()->triggerAction(QAbstractSlider::SliderPageStepSub);
    const int reading = bar()->value();
    ASSERT_LT(reading, bar()->maximum());
    receiveLines(20);
    EXPECT_EQ(bar()->value(), reading);
    EXPECT_FALSE(endInView());

    console().close();
    receiveLines(20);
    console().show();
    QApplication::processEvents();
    // Closing and reopening the window must not move the view while it is scrolled up.
    EXPECT_EQ(bar()->value(), reading);

    bar()->triggerAction(QAbstractSlider::SliderToMaximum);
    receiveLines(20);
    EXPECT_TRUE(endInView());
}

TEST_F(LogViewTest, ControlHomeAndControlEndGoToTheStartAndTheEnd) {
    receiveLines(100);
    QTest::keyClick(log(), Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(bar()->value(), 0);
    receiveLines(5);
    EXPECT_EQ(bar()->value(), 0); // reading the start: new lines do not pull away
    QTest::keyClick(log(), Qt::Key_End, Qt::ControlModifier);
    EXPECT_TRUE(endInView());
    receiveLines(5);
    EXPECT_TRUE(endInView());
}

TEST_F(LogViewTest, TheContextMenuOffersSaveAndArrivalTimes) {
    // The menu is requested through a context-menu event on the viewport, the way a right click
    // would request it.
    QContextMenuEvent request(QContextMenuEvent::Mouse, QPoint(10, 10),
                              log()->viewport()->mapToGlobal(QPoint(10, 10)));
    QApplication::sendEvent(log()->viewport(), &request);
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    QStringList texts;
    for (const QAction* action : menu->actions())
        texts << action->text();
    EXPECT_TRUE(texts.contains(QStringLiteral("&Save log...")));
    // letterClashes on the menu must return an empty list.
    EXPECT_EQ(letterClashes(menu), QStringList());
    EXPECT_TRUE(texts.contains(QStringLiteral("Show arrival times")));
    EXPECT_TRUE(console().arrivalTimesAction->isCheckable());
    EXPECT_FALSE(console().arrivalTimesAction->isChecked()); // the specified format by default
    menu->close();
}

TEST_F(LogViewTest, ArrivalTimesPrefixTheLinesFromThenOn) {
    receive("HP1");
    // trigger toggles the checkable action, so the first call turns arrival times on and the
    // second turns them off. Only VP2, the line received in between, gets a time.
    console().arrivalTimesAction->trigger();
    const QTime before = QTime::currentTime();
    receive("VP2");
    const QTime after = QTime::currentTime();
    console().arrivalTimesAction->trigger();
    receive("HW3");

    const QStringList lines = logLines();
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0], QStringLiteral("HP1   0001h   0000.0000.0000.0001b"));
    const QRegularExpressionMatch stamped =
        QRegularExpression(QStringLiteral(R"(^(\d\d:\d\d:\d\d\.\d\d\d)   VP2   0002h   )"
                                          R"(0000\.0000\.0000\.0010b$)"))
            .match(lines[1]);
    ASSERT_TRUE(stamped.hasMatch()) << lines[1].toStdString();
    const QTime arrival = QTime::fromString(stamped.captured(1), QStringLiteral("hh:mm:ss.zzz"));
    // If the clock passed midnight between the two reads, then before is later than after and the
    // range check would not hold, so it is skipped.
    if (before <= after) { // not across midnight
        EXPECT_TRUE(before <= arrival && arrival <= after);
    }
    EXPECT_EQ(lines[2], QStringLiteral("HW3   0003h   0000.0000.0000.0011b"));
}

TEST_F(LogViewTest, SaveWritesTheLinesAsShownToTheChosenFile) {
    receive("HP128");
    console().arrivalTimesAction->trigger();
    receive("DEV64");
    const QString path = QDir::current().absoluteFilePath(QStringLiteral("session.txt"));
    QString title;
    // The file dialog is answered by typing the path into its name field and accepting. The test
    // never waits for a person.
    ModalAnswers<QFileDialog> dialogs({[&](QFileDialog* dialog) {
        title = dialog->windowTitle();
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(name, nullptr);
        name->setText(path);
        static_cast<QDialog*>(dialog)->accept();
    }});
    console().saveLogAction->trigger();
    EXPECT_EQ(dialogs.count(), 1);
    EXPECT_EQ(title, QStringLiteral("Save log"));
    const QByteArray saved = readFile(path);
    // The file holds the view's plain text plus one closing newline, in UTF-8. Only the line that
    // arrived while times were on begins with a time.
    EXPECT_EQ(saved, (log()->toPlainText() + u'\n').toUtf8());
    EXPECT_TRUE(saved.startsWith("HP128   0080h   0000.0000.1000.0000b\n"));
    EXPECT_TRUE(saved.endsWith("   DEV64   0040h   0000.0000.0100.0000b\n"));
}

TEST_F(LogViewTest, SaveReplacesAnOlderFileByRenaming) {
    receive("HP1");
    const QString path = QDir::current().absoluteFilePath(QStringLiteral("old.txt"));
    const QString link = QDir::current().absoluteFilePath(QStringLiteral("link.txt"));
    {
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("older log\n");
    }
    // A second hard link points to the old file's data. If the save wrote into the existing file,
    // the link would show the new text as well.
    ASSERT_EQ(::link(QFile::encodeName(path).constData(), QFile::encodeName(link).constData()), 0);
    EXPECT_TRUE(console().saveLog(path));
    EXPECT_EQ(readFile(path), "HP1   0001h   0000.0000.0000.0001b\n");
    // The link still holds the old text, so the save made a new file that now carries the old
    // name.
    EXPECT_EQ(readFile(link), "older log\n"); // the old file was never written into
}

TEST_F(LogViewTest, AFailedSaveIsReported) {
    receive("HP1");
    const QString path = QDir::current().absoluteFilePath(QStringLiteral("missing/log.txt"));
    // The warning box is closed automatically, so the failed save cannot block the test.
    MessageBoxAnswer box(MessageBoxAnswer::closeBox());
    EXPECT_FALSE(console().saveLog(path));
    EXPECT_TRUE(box.seen().shown);
    EXPECT_EQ(box.seen().icon, QMessageBox::Warning);
    EXPECT_TRUE(box.seen().text.contains(path)) << box.seen().text.toStdString();
    // A directory that does not exist makes the save fail, and no file may be left behind.
    EXPECT_FALSE(QFile::exists(path));
}

TEST_F(LogViewTest, ArrivalTimesDoNotWrapTheLines) {
    console().arrivalTimesAction->trigger();
    receiveLines(200);
    // Each line is one row: the rows are the lines, and the wide lines scroll across.
    EXPECT_EQ(bar()->maximum() + bar()->pageStep(), 200);
    QScrollBar* across = log()->horizontalScrollBar();
    EXPECT_GT(across->maximum(), 0);
    const QString line = log()->lineText(199);
    EXPECT_GE(across->maximum() + across->pageStep(), log()->fontMetrics().horizontalAdvance(line));
    QTest::keyClick(log(), Qt::Key_End, Qt::ControlModifier);
    EXPECT_TRUE(endInView());
}

TEST_F(LogViewTest, DraggingSelectsAndCopyPutsTheTextOnTheClipboard) {
    receive("HP128");
    receive("VP2");
    const QString first = logLines().at(0);
    const QString second = logLines().at(1);
    QWidget* view = log()->viewport();
    QTest::mousePress(view, Qt::LeftButton, {}, pointAt(first, 5));
    QTest::mouseMove(view, pointAt(second, 3));
    QTest::mouseRelease(view, Qt::LeftButton, {}, pointAt(second, 3));
    // The selection runs from character 5 of the first line to character 3 of the second, and the
    // two parts are joined by one newline.
    EXPECT_EQ(log()->selectedText(), first.mid(5) + u'\n' + second.left(3));

    QApplication::clipboard()->clear();
    QTest::keyClick(log(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), log()->selectedText());

    // A double click takes the word, as the value editor wants it.
    QTest::mouseDClick(view, Qt::LeftButton, {}, pointAt(first, 2));
    // A double-click stops at the blanks around a word, so it takes exactly the reply HP128.
    EXPECT_EQ(log()->selectedText(), QStringLiteral("HP128"));
    QTest::keyClick(log(), Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(log()->selectedText(), log()->toPlainText());
}

TEST_F(LogViewTest, KeepsTheLastLinesAndSaysHowManyWentFirst) {
    log()->setLineLimit(200);
    receiveLines(200);
    EXPECT_TRUE(log()->droppedNote().isEmpty());
    // Moving to value 10 leaves the end, so dropping old lines must keep the reader's place
    // instead of following the end.
    bar()->setValue(10);
    const QString reading = topLine();
    receiveLines(5); // the oldest go; the lines in view stay in view
    EXPECT_EQ(log()->lineCount(), 200);
    EXPECT_EQ(log()->droppedCount(), 5);
    EXPECT_EQ(topLine(), reading);
    EXPECT_TRUE(log()->droppedNote().contains(QStringLiteral("5 older lines")))
        << log()->droppedNote().toStdString();
    // Five more lines went past the limit of 200, so HP0 to HP4 were dropped.
    EXPECT_EQ(logLines().first(), QStringLiteral("HP5   0005h   0000.0000.0000.0101b"));

    // At the end it follows still; the note is shown, never saved or copied.
    QTest::keyClick(log(), Qt::Key_End, Qt::ControlModifier);
    receiveLines(300);
    EXPECT_TRUE(endInView());
    const QString path = QDir::current().absoluteFilePath(QStringLiteral("kept.txt"));
    ASSERT_TRUE(console().saveLog(path));
    EXPECT_EQ(readFile(path).count('\n'), 200);
    // In all, 505 lines arrived and 200 are kept, so the first kept line is number 305. Since 305
    // % 256 is 49, that line is HP49. The note is not counted in the 200 lines of the file.
    EXPECT_TRUE(readFile(path).startsWith("HP49   "));

    QTest::mouseClick(console().BitBtn_clear, Qt::LeftButton);
    // Clear also resets the dropped count, so the note goes with the lines.
    EXPECT_EQ(log()->lineCount(), 0);
    EXPECT_TRUE(log()->droppedNote().isEmpty());
    EXPECT_TRUE(logLines().isEmpty());
}

} // namespace
