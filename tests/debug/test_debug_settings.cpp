#include "ConsoleFixture.h"
#include "LockedDirectory.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QTimer>

namespace {

QPushButton* quick(TForm_debug& console, int n) {
    return console.BitBtn_ADBG[static_cast<std::size_t>(n - 1)];
}

QByteArray readAll(const QString& path) {
    QFile file(path);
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

QByteArray designFile() {
    QByteArray expected;
    for (int n = 1; n <= 26; ++n)
        expected += "desc" + QByteArray::number(n) + "=..@..> Click\r\nadon" +
                    QByteArray::number(n) + "=\r\n";
    return expected;
}

TEST_F(ConsoleTest, WithoutAFileTheButtonsKeepTheirDesignTexts) {
    for (int n = 1; n <= 26; ++n) {
        EXPECT_EQ(quick(console(), n)->text(), QStringLiteral("..@..> Click"));
        EXPECT_TRUE(quick(console(), n)->toolTip().isEmpty());
    }
}

TEST_F(ConsoleTest, ClosingWritesTheFiftyTwoLines) {
    console().show();
    EXPECT_TRUE(console().close());
    EXPECT_TRUE(console().isHidden());
    EXPECT_EQ(readAll(settingsPath()), designFile());
}

// A directory that takes no new files: the file is written in place.
TEST_F(ConsoleTest, AReadOnlyDirectoryWithAWritableFileStillSaves) {
    console().show();
    writeAll(settingsPath(), "desc1=before\r\n");
    const LockedDirectory directory(settingsPath());
    if (!directory.locked())
        GTEST_SKIP() << "this file system cannot refuse new files here";
    console().close();
    EXPECT_EQ(readAll(settingsPath()), designFile());
}

TEST_F(ConsoleTest, EveryCloseWritesTheFileAgain) {
    console().show();
    console().close();
    writeAll(settingsPath(), "desc1=changed outside\r\n");
    console().show();
    console().close();
    EXPECT_EQ(readAll(settingsPath()), designFile());
}

TEST_F(ConsoleTest, EndingTheProgramWithTheConsoleOpenWritesNothing) {
    console().show();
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

struct ReadCase {
    const char* name;
    QByteArray file;
    int button;
    const char* caption;
    const char* hint;
};

class SettingsFile : public ConsoleTest, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(SettingsFile, GivesTheButtonsTheirCaptionsAndCommands) {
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
    EXPECT_TRUE(written.startsWith("desc1=R\xE9glage \x80\r\nadon1=4096@\r\ndesc2="));
    EXPECT_TRUE(written.endsWith("adon26=a=b\r\n"));
    EXPECT_EQ(written.count("\r\n"), 52);

    destroyConsole();
    EXPECT_EQ(quick(console(), 1)->text(), QStringLiteral("Réglage €"));
    EXPECT_EQ(quick(console(), 1)->toolTip(), QStringLiteral("4096@"));
    EXPECT_EQ(quick(console(), 26)->toolTip(), QStringLiteral("a=b"));
}

// Tests run as root, which writes anywhere: a directory in the file's place
// makes both the read and the write fail.
TEST_F(ConsoleTest, AnUnreadableOrUnwritableFileIsIgnored) {
    ASSERT_TRUE(QDir().mkdir(settingsPath()));
    EXPECT_EQ(quick(console(), 1)->text(), QStringLiteral("..@..> Click"));
    console().show();
    EXPECT_TRUE(console().close());
    EXPECT_TRUE(console().isHidden());
    EXPECT_TRUE(QFileInfo(settingsPath()).isDir());
    EXPECT_EQ(QDir(QFileInfo(settingsPath()).path()).entryList(QDir::Files), QStringList());
}

} // namespace
