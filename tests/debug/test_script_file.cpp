// SPDX-License-Identifier: GPL-3.0-or-later
#include "Cp1252.h"
#include "ScriptFile.h"
#include "TempFolder.h"
#include "TextLines.h"

#include <gtest/gtest.h>

using namespace ScriptFile;

namespace {

struct SplitCase {
    QString text;
    QStringList lines;
};

class SplitLines : public ::testing::TestWithParam<SplitCase> {};

// split() treats CRLF, a lone CR and a lone LF each as one line end, and a final line end adds no
// empty line.
TEST_P(SplitLines, EndsLinesAtCrLfCrOrLf) {
    EXPECT_EQ(TextLines::split(GetParam().text), GetParam().lines);
}

// "a\r\r\n" gives "a" and then an empty line: the lone CR ends "a" and the CRLF ends an empty
// line; "\r\n" alone is one empty line, and an empty text gives no lines.
INSTANTIATE_TEST_SUITE_P(Texts, SplitLines,
                         ::testing::Values(SplitCase{"", {}}, SplitCase{"128h", {"128h"}},
                                           SplitCase{"128h\r\n", {"128h"}},
                                           SplitCase{"a\r\nb\rc\nd", {"a", "b", "c", "d"}},
                                           SplitCase{"a\n\r\nb", {"a", "", "b"}},
                                           SplitCase{"\r\n", {""}}, SplitCase{"a\r\r\n", {"a", ""}},
                                           SplitCase{"x\n\n", {"x", ""}}));

// Each test gets its own TempFolder; write() always uses the name script.txt, so a second write
// replaces the first.
class LoadFile : public ::testing::Test {
protected:
    QString write(const QByteArray& bytes) {
        return dir.write(QStringLiteral("script.txt"), bytes);
    }
    TempFolder dir;
};

TEST_F(LoadFile, ReadsTheLines) {
    const LoadResult result = load(write("128h\r\n5v\r\n"));
    EXPECT_EQ(result.status, LoadResult::Loaded);
    EXPECT_EQ(result.lines, QStringList({"128h", "5v"}));
}

// Bytes 1 to 255 without CR and LF make one line; encoding that line with Cp1252 must give back
// every byte, so no byte is lost when the file is decoded. Byte 0 is left out because a NUL makes
// the file NotText.
TEST_F(LoadFile, EveryByteOfTheCodePageGoesBackOut) {
    QByteArray bytes;
    for (int b = 1; b < 256; ++b)
        if (b != '\r' && b != '\n')
            bytes += char(b);
    const LoadResult result = load(write(bytes));
    ASSERT_EQ(result.lines.size(), 1);
    EXPECT_EQ(Cp1252::encode(result.lines.first()), bytes);
}

TEST_F(LoadFile, RefusesWhatIsNoScript) {
    // Both a missing file and a directory give Unreadable.
    EXPECT_EQ(load(dir.filePath(QStringLiteral("missing.txt"))).status, LoadResult::Unreadable);
    EXPECT_EQ(load(dir.path()).status, LoadResult::Unreadable);
    // A file of zero bytes is Empty rather than Loaded with no lines.
    EXPECT_EQ(load(write("")).status, LoadResult::Empty);
    // A NUL anywhere, even after a valid first line, makes the whole file NotText and gives no
    // lines.
    EXPECT_EQ(load(write(QByteArray("12h\r\n\0\x01\x02", 8))).status, LoadResult::NotText);
    EXPECT_TRUE(load(write(QByteArray("12h\0", 4))).lines.isEmpty());
}

TEST_F(LoadFile, SizeCapIsInclusive) {
    // A file of exactly MaxBytes still loads; one byte more is TooLarge and gives no lines.
    EXPECT_EQ(load(write(QByteArray(MaxBytes, 'a'))).status, LoadResult::Loaded);
    const LoadResult tooLarge = load(write(QByteArray(MaxBytes + 1, 'a')));
    EXPECT_EQ(tooLarge.status, LoadResult::TooLarge);
    EXPECT_TRUE(tooLarge.lines.isEmpty());
}

TEST(LoadDevice, EndlessDeviceIsRefusedNotRead) {
    // /dev/zero never ends; the test can only finish if load() refuses it without reading it
    // through.
    EXPECT_EQ(load(QStringLiteral("/dev/zero")).status, LoadResult::Unreadable);
}

TEST(Mode, ChosenByTheFirstLineLength) {
    // The first line alone decides: ten characters or more gives Character mode, nine or fewer,
    // the empty line included, give Line mode.
    EXPECT_EQ(modeOf({"128h", "0123456789"}), Mode::Line);
    EXPECT_EQ(modeOf({"123456789"}), Mode::Line);
    EXPECT_EQ(modeOf({"0123456789", "5h"}), Mode::Character);
    EXPECT_EQ(modeOf({""}), Mode::Line);
}

TEST(Interval, DelayPlusThirtyPerLineOrTenPerCharacter) {
    // Line mode adds 30 to the delay and Character mode adds 10, so a delay of 1024 in Character
    // mode gives 1034.
    EXPECT_EQ(intervalFor(Mode::Line, 0), 30);
    EXPECT_EQ(intervalFor(Mode::Character, 0), 10);
    EXPECT_EQ(intervalFor(Mode::Line, 100), 130);
    EXPECT_EQ(intervalFor(Mode::Character, 1024), 1034);
}

// Runs ticks until the end and returns every piece, in order.
QStringList run(Mode mode, const QStringList& lines, int* ticks) {
    // The count includes the last tick, the one that returns no piece and ends the run.
    const QString text = scriptText(lines);
    int pos = startPosition(mode);
    QStringList pieces;
    *ticks = 0;
    while (true) {
        ++*ticks;
        // nextPiece() moves pos forward through text or lines and returns an empty optional once
        // all is sent.
        const auto piece = nextPiece(mode, lines, text, pos);
        if (!piece)
            break;
        pieces.append(*piece);
    }
    // After the last tick pos must be back at the mode's start position, ready for a new run.
    EXPECT_EQ(pos, startPosition(mode));
    return pieces;
}

TEST(Transfer, LineModeSendsEachLineThenEndsOnTheNextTick) {
    int ticks = 0;
    const auto pieces = run(Mode::Line, {"128h", "", "5v"}, &ticks);
    // The empty line is still a piece of its own, so three lines take three ticks and a fourth
    // ends the run.
    EXPECT_EQ(pieces, QStringList({"128h", "", "5v"}));
    EXPECT_EQ(ticks, 4);
}

TEST(Transfer, CharacterModeSendsEveryCharacterWithTheLineEnds) {
    int ticks = 0;
    const auto pieces = run(Mode::Character, {"0123456789", "5h"}, &ticks);
    // Ten characters, CR, LF, two characters, CR, LF make 16 pieces, with a line end after the
    // last line as well, so the run takes 17 ticks.
    EXPECT_EQ(pieces.size(), 16);
    EXPECT_EQ(pieces.join(QString()), QStringLiteral("0123456789\r\n5h\r\n"));
    EXPECT_EQ(ticks, 17);
}

} // namespace
