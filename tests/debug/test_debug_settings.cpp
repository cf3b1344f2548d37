// SPDX-License-Identifier: GPL-3.0-or-later
#include "ConsoleFixture.h"
#include "LockedDirectory.h"
#include "TextFile.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QTimer>
#include <atomic>
#include <fcntl.h>
#include <future>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

// Quick buttons are numbered from 1 here, so button n is at index n - 1.
QPushButton* quick(TForm_debug& console, int n) {
    return console.BitBtn_ADBG[static_cast<std::size_t>(n - 1)];
}

QByteArray readAll(const QString& path) {
    QFile file(path);
    // A file that cannot be opened reads as empty, so a missing file compares equal to an empty
    // one.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeAll(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// A byte text that may hold NUL bytes.
template <std::size_t N> QByteArray bytes(const char (&text)[N]) {
    return QByteArray(text, N - 1);
}

// What a console with untouched buttons writes: two CRLF lines per button, 52 in all, starting
// with desc1=..@..> Click and then an empty adon1.
QByteArray defaultFile() {
    QByteArray expected;
    for (int n = 1; n <= 26; ++n)
        expected += "desc" + QByteArray::number(n) + "=..@..> Click\r\nadon" +
                    QByteArray::number(n) + "=\r\n";
    return expected;
}

// A button's tooltip holds its command, so with no file every command is empty.
TEST_F(ConsoleTest, WithoutAFileTheButtonsKeepTheirDefaultTexts) {
    for (int n = 1; n <= 26; ++n) {
        EXPECT_EQ(quick(console(), n)->text(), QStringLiteral("..@..> Click"));
        EXPECT_TRUE(quick(console(), n)->toolTip().isEmpty());
    }
}

TEST_F(ConsoleTest, ClosingWritesTheFiftyTwoLines) {
    console().show();
    EXPECT_TRUE(console().close());
    EXPECT_TRUE(console().isHidden());
    // close reports success and writes the defaults into the settings file.
    EXPECT_EQ(readAll(settingsPath()), defaultFile());
}

// A directory that takes no new files: the file is written in place.
TEST_F(ConsoleTest, AReadOnlyDirectoryWithAWritableFileStillSaves) {
    console().show();
    writeAll(settingsPath(), "desc1=before\r\n");
    // The directory is locked with the file already in it; where the file system ignores the lock,
    // the test is skipped.
    const LockedDirectory directory(settingsPath());
    if (!directory.locked())
        GTEST_SKIP() << "this file system cannot refuse new files here";
    console().close();
    EXPECT_EQ(readAll(settingsPath()), defaultFile());
}

TEST_F(ConsoleTest, EveryCloseWritesTheFileAgain) {
    console().show();
    console().close();
    // A change made outside between closes does not survive the next close.
    writeAll(settingsPath(), "desc1=changed outside\r\n");
    console().show();
    console().close();
    EXPECT_EQ(readAll(settingsPath()), defaultFile());
}

TEST_F(ConsoleTest, EndingTheProgramWithTheConsoleOpenWritesNothing) {
    console().show();
    // The quit is queued so that exec starts and then returns at once, with the console still
    // shown.
    QTimer::singleShot(0, qApp, [] { QCoreApplication::quit(); });
    QApplication::exec(); // ending the program closes the open windows
    EXPECT_TRUE(console().isHidden());
    EXPECT_FALSE(QFileInfo::exists(settingsPath()));

    // Had the end been called off, the technician's next close still writes.
    pumpEvents(100);
    console().show();
    console().close();
    EXPECT_TRUE(QFileInfo::exists(settingsPath()));
}

// One settings file, the button it is checked on, and the caption and command that button should
// get.
struct ReadCase {
    const char* name;
    QByteArray file;
    int button;
    const char* caption;
    const char* hint;
};

class SettingsFile : public ConsoleTest, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(SettingsFile, GivesTheButtonsTheirCaptionsAndCommands) {
    // The file must exist before console() makes the console, since it is read only then.
    writeAll(settingsPath(), GetParam().file);
    TForm_debug& c = console();
    EXPECT_EQ(quick(c, GetParam().button)->text(), QString::fromUtf8(GetParam().caption));
    EXPECT_EQ(quick(c, GetParam().button)->toolTip(), QString::fromUtf8(GetParam().hint));
}

INSTANTIATE_TEST_SUITE_P(
    Files, SettingsFile,
    ::testing::Values(
        ReadCase{"NamesIgnoreCase", "DESC3=Reset\r\n", 3, "Reset", ""},
        ReadCase{"AMissingNameGivesEmptyTexts", "DESC3=Reset\r\n", 1, "", ""},
        ReadCase{"OnlyTheFirstEqualsSplits", "adon1=5@=12\r\n", 1, "", "5@=12"},
        ReadCase{"TheFirstLineWins", "desc2=A\r\ndesc2=B\r\nADON2=1@\r\nadon2=2@\r\n", 2, "A",
                 "1@"},
        ReadCase{"AnyLineEnd", "desc1=a\ndesc2=b\rdesc3=c\r\nadon3=7>", 3, "c", "7>"},
        ReadCase{"OddLinesAreSkipped",
                 bytes("garbage\r\n=x\r\ndesc4\r\n desc4=no\r\n\r\n\0\r\ndesc4=yes\r\n"), 4, "yes",
                 ""},
        ReadCase{"AnEmptyValue", "desc5=\r\nadon5=\r\n", 5, "", ""},
        ReadCase{"SingleByteCodePage", "desc6=R\xE9glage \x80\r\n", 6, "Réglage €", ""},
        ReadCase{"AnEmptyFileEmptiesTheTexts", "", 7, "", ""}),
    [](const ::testing::TestParamInfo<ReadCase>& info) { return std::string(info.param.name); });

TEST_F(ConsoleTest, TheFileIsReadOnlyAtCreation) {
    writeAll(settingsPath(), "desc1=first\r\n");
    console();
    // A file changed after creation is not read again when the console is shown.
    writeAll(settingsPath(), "desc1=second\r\n");
    console().show();
    console().hide();
    EXPECT_EQ(quick(console(), 1)->text(), QStringLiteral("first"));
}

TEST_F(ConsoleTest, TextsSurviveAWriteAndARead) {
    quick(console(), 1)->setText(QStringLiteral("Réglage €"));
    quick(console(), 1)->setToolTip(QStringLiteral("4096@"));
    quick(console(), 26)->setToolTip(QStringLiteral("a=b"));
    console().close();
    const QByteArray written = readAll(settingsPath());
    // The texts are written back in the same single-byte code page, and an equals sign in a
    // command is kept as it is.
    EXPECT_TRUE(written.startsWith("desc1=R\xE9glage \x80\r\nadon1=4096@\r\ndesc2="));
    EXPECT_TRUE(written.endsWith("adon26=a=b\r\n"));
    EXPECT_EQ(written.count("\r\n"), 52);

    // A console made anew reads the file back.
    destroyConsole();
    EXPECT_EQ(quick(console(), 1)->text(), QStringLiteral("Réglage €"));
    EXPECT_EQ(quick(console(), 1)->toolTip(), QStringLiteral("4096@"));
    EXPECT_EQ(quick(console(), 26)->toolTip(), QStringLiteral("a=b"));
}

// A FIFO named like the file: the console is made without waiting for a
// writer. Should the read block all the same, a helper opens the FIFO's
// other end after a while, so the test fails instead of hanging.
TEST_F(ConsoleTest, AFifoInTheFilesPlaceIsNotWaitedFor) {
    const QByteArray fifo = QFile::encodeName(settingsPath());
    ASSERT_EQ(::mkfifo(fifo.constData(), 0600), 0);
    std::promise<void> created;
    std::atomic<bool> rescued = false;
    // The rescuer waits up to 10 seconds for creation to finish; only then does it open the FIFO's
    // write end, without blocking, so that a blocked read would return.
    std::thread rescuer([&fifo, &rescued, done = created.get_future()] {
        if (done.wait_for(std::chrono::seconds(10)) == std::future_status::ready)
            return;
        rescued = true;
        const int fd = ::open(fifo.constData(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0)
            ::close(fd);
    });
    console();
    created.set_value();
    rescuer.join();
    EXPECT_FALSE(rescued);
    // A FIFO gives no settings, so the captions stay at their defaults.
    EXPECT_EQ(quick(console(), 1)->text(), QStringLiteral("..@..> Click"));
}

// Collected by keepWarnings, which keeps warnings and drops other messages.
QStringList warnings;

void keepWarnings(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type == QtWarningMsg)
        warnings << message;
}

// head, then filler lines, then tail: exactly the size limit.
QByteArray filledToTheLimit(const QByteArray& head, const QByteArray& tail) {
    // head, the filler and its CRLF, then tail add up to MaxBytes: head + (MaxBytes - head - tail
    // - 2) + 2 + tail.
    return head + QByteArray(TextFile::MaxBytes - head.size() - tail.size() - 2, ';') + "\r\n" +
           tail;
}

struct SizeCase {
    const char* name;
    QByteArray file;
    const char* first;  // caption of button 1
    const char* second; // caption of button 2
    int warnings;
};

class LargeFile : public ConsoleTest, public ::testing::WithParamInterface<SizeCase> {};

// A file beyond the limit is not read at all, and left as it is at close.
TEST_P(LargeFile, IsReadUpToTheLimitOnly) {
    writeAll(settingsPath(), GetParam().file);
    warnings.clear();
    // The handler is in place only while the console is made, so only warnings from reading the
    // file are counted.
    const QtMessageHandler previous = qInstallMessageHandler(keepWarnings);
    console();
    qInstallMessageHandler(previous);

    EXPECT_EQ(quick(console(), 1)->text(), QString::fromLatin1(GetParam().first));
    EXPECT_EQ(quick(console(), 2)->text(), QString::fromLatin1(GetParam().second));
    ASSERT_EQ(warnings.size(), GetParam().warnings) << warnings.join(u'\n').toStdString();
    if (!warnings.isEmpty()) {
        EXPECT_TRUE(warnings.front().contains(TForm_debug::settingsFileName()));
    }
    console().show();
    console().close();
    // A file that is not read is left as it is at close; one that is read is rewritten and no
    // longer matches.
    EXPECT_EQ(readAll(settingsPath()) == GetParam().file, GetParam().warnings > 0);
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, LargeFile,
    ::testing::Values(
        SizeCase{"ExactlyTheLimit", filledToTheLimit("desc1=a\r\n", "desc2=b"), "a", "b", 0},
        SizeCase{"BeyondTheLimit",
                 filledToTheLimit("desc1=a\r\n", "") + "desc2=b\r\n" + QByteArray(100 * 1024, ';'),
                 "..@..> Click", "..@..> Click", 1}),
    [](const ::testing::TestParamInfo<SizeCase>& info) { return std::string(info.param.name); });

// Tests run as root, which writes anywhere: a directory in the file's place
// makes both the read and the write fail.
TEST_F(ConsoleTest, AnUnreadableOrUnwritableFileIsIgnored) {
    // Root can write anywhere, so a directory in the file's place is what makes both the read and
    // the write fail.
    ASSERT_TRUE(QDir().mkdir(settingsPath()));
    EXPECT_EQ(quick(console(), 1)->text(), QStringLiteral("..@..> Click"));
    console().show();
    EXPECT_TRUE(console().close());
    EXPECT_TRUE(console().isHidden());
    EXPECT_TRUE(QFileInfo(settingsPath()).isDir());
    // The failed write leaves no regular file behind in the folder.
    EXPECT_EQ(QDir(QFileInfo(settingsPath()).path()).entryList(QDir::Files), QStringList());
}

} // namespace
