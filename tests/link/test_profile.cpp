// SPDX-License-Identifier: GPL-3.0-or-later
// Device profiles on their own: writing, reading and what a restore sends.
#include "ParameterIndex.h"
#include "ParameterSettings.h"
#include "Profile.h"

#include <gtest/gtest.h>

namespace {

namespace P = ParameterIndex;
using Profile::ProfileError;

// A full values array, all zero except these entries. The model comes from deviceType, and the
// header test expects VERUPD 104 to appear as firmware "1.4" and addrdbg 0x1234 to be written in
// decimal as 4660.
Profile::Values deviceValues(quint32 type) {
    Profile::Values v{};
    v[P::deviceType] = type;
    v[P::VERUPD] = 104;
    v[P::hPos] = 140;
    v[P::blackLevel] = 70;
    v[P::formatimage] = 2;
    v[P::freeze] = 1;
    v[P::lineDuration] = 1428;
    v[P::glkscp] = 127;
    v[P::addrdbg] = 0x1234;
    return v;
}

// A fixed UTC time, so the date header line is the same on every run.
const QDateTime Noon(QDate(2026, 3, 1), QTime(12, 0), Qt::UTC);

// The error's line number, or 0 when the text reads without error.
int errorLine(const QByteArray& text) {
    // Any exception other than ProfileError passes through and fails the calling test.
    try {
        Profile::read(text);
    } catch (const ProfileError& e) {
        return e.line();
    }
    return 0;
}

TEST(Profile, WritesAHeaderAndEveryParameterInTableOrder) {
    const QList<QByteArray> lines = Profile::write(deviceValues(65), Noon).split('\n');
    EXPECT_TRUE(lines.contains("# model: Orbex Delta (device type 65)"));
    EXPECT_TRUE(lines.contains("# firmware: 1.4"));
    EXPECT_TRUE(lines.contains("# date: 2026-03-01T12:00:00Z"));
    // Restored settings plain, everything else as a comment.
    EXPECT_TRUE(lines.contains("hPos=140"));
    EXPECT_TRUE(lines.contains("glkscp=127"));
    EXPECT_TRUE(lines.contains("# freeze=1"));
    EXPECT_TRUE(lines.contains("# lineDuration=1428"));
    EXPECT_TRUE(lines.contains("# addrdbg=4660"));
    // Header lines have no '=' and are skipped. Every name=value line, commented or not, must map
    // to a strictly higher parameter index than the one before. Together with the final count,
    // this means each parameter is written exactly once, in table order.
    int order = -1;
    int parameters = 0;
    for (const QByteArray& line : lines) {
        const QByteArray body = line.startsWith("# ") ? line.mid(2) : line;
        const qsizetype equals = body.indexOf('=');
        if (equals < 0)
            continue;
        const int index = CommandTable::findParameter(QString::fromUtf8(body.left(equals)));
        // Starting order at -1 lets index 0 pass, and the ASSERT stops the loop at the first line
        // out of order.
        ASSERT_GT(index, order) << line.constData();
        order = index;
        ++parameters;
    }
    EXPECT_EQ(parameters, CommandTable::ParameterCount);
}

// Device type 64 writes the genlock setting glkscp as a comment, while a general adjustment such
// as hPos stays a plain line.
TEST(Profile, GenlockSettingsOfTheModelWithoutGenlockAreComments) {
    const QList<QByteArray> lines = Profile::write(deviceValues(64), Noon).split('\n');
    EXPECT_TRUE(lines.contains("# model: Orbex Gamma (device type 64)"));
    EXPECT_TRUE(lines.contains("# glkscp=127"));
    EXPECT_TRUE(lines.contains("hPos=140"));
}

// Reads the written profile back and plans it against a device of the same type whose values are
// all zero. Each change must be a setting restored on type 65. After applying the changes,
// restored settings equal the saved values and everything else keeps the device's values.
TEST(Profile, RoundTripRestoresEveryAdjustmentAndNothingElse) {
    const Profile::Values saved = deviceValues(65);
    const auto settings = Profile::read(Profile::write(saved, Noon));
    Profile::Values other{};
    other[P::deviceType] = 65;
    const Profile::Plan plan = Profile::plan(settings, other);
    EXPECT_TRUE(plan.notes.isEmpty()) << qPrintable(plan.notes.join('\n'));
    Profile::Values restored = other;
    for (const Profile::Change& c : plan.changes) {
        EXPECT_TRUE(ParameterSettings::restoredOn(c.index, 65));
        // other is zero everywhere except deviceType, so every change must report 0 as the
        // device's current value.
        EXPECT_EQ(c.deviceValue, 0u);
        restored[c.index] = c.fileValue;
    }
    for (int i = 0; i < CommandTable::ParameterCount; ++i)
        EXPECT_EQ(restored[i], ParameterSettings::restoredOn(i, 65) ? saved[i] : other[i])
            << qPrintable(CommandTable::propertyName(i));
    // Onto the device it came from, nothing differs.
    EXPECT_TRUE(Profile::plan(settings, saved).changes.empty());
}

TEST(Profile, CommentsBlankLinesAndLineEndsAreSkipped) {
    const auto settings =
        Profile::read("# a comment\r\n\r\n   \n  hPos = 7 \r\n#vPos=9\n\tblackLevel=3");
    ASSERT_EQ(settings.size(), 2u);
    EXPECT_EQ(settings[0].index, P::hPos);
    EXPECT_EQ(settings[0].value, 7u);
    EXPECT_EQ(settings[0].line, 4);
    EXPECT_EQ(settings[1].index, P::blackLevel);
    EXPECT_EQ(settings[1].line, 6);
}

// Each text must be refused, and the error must carry the line number given beside it. Blank and
// comment lines still count toward that number.
TEST(Profile, BadLinesAreRefusedWithTheirLineNumber) {
    const struct {
        const char* text;
        int line;
    } cases[] = {
        {"hPos=1\nhPso=2\n", 2},            // unknown name
        {"hPos=1\n\nHP=2\n", 3},            // reply keys are not profile names
        {"hpos=1\n", 1},                    // names are case-sensitive
        {"hPos=256\n", 1},                  // above the setting's range
        {"#\nblackLevel=129\n", 2},         // each setting its own range
        {"overscan=2\n", 1},                // on/off settings take 0 or 1
        {"hPos=-1\n", 1},                   // no sign
        {"hPos=0x10\n", 1},                 // decimal only
        {"hPos=\n", 1},                     // no value
        {"hPos=99999999999999999999\n", 1}, // beyond any integer
        {"hPos 12\n", 1},                   // not name=value
        {"hPos=1\nvPos=2\nhPos=3\n", 3},    // given twice
    };
    for (const auto& c : cases)
        EXPECT_EQ(errorLine(c.text), c.line) << c.text;
    // The maximum of each setting's range is accepted: 255, 128 and 1. So the limits are
    // inclusive, just below the rejected 256, 129 and 2.
    EXPECT_EQ(errorLine("hPos=255\nblackLevel=128\noverscan=1\n"), 0);
}

TEST(Profile, EveryLineEndAndAByteOrderMarkRead) {
    const struct {
        const char* text;
        int secondLine;
    } cases[] = {
        {"hPos=7\nblackLevel=3\n", 2},   {"hPos=7\r\nblackLevel=3\r\n", 2},
        {"hPos=7\rblackLevel=3\r", 2},   {"\xEF\xBB\xBFhPos=7\nblackLevel=3", 2},
        {"hPos=7\r\n\rblackLevel=3", 3}, // CR LF, then an empty CR-ended line
    };
    for (const auto& c : cases) {
        const auto settings = Profile::read(c.text);
        ASSERT_EQ(settings.size(), 2u) << c.text;
        EXPECT_EQ(settings[0].index, P::hPos);
        EXPECT_EQ(settings[0].value, 7u);
        EXPECT_EQ(settings[0].line, 1);
        EXPECT_EQ(settings[1].index, P::blackLevel);
        EXPECT_EQ(settings[1].line, c.secondLine) << c.text;
    }
}

// A value is quoted as written, with control bytes shown as \x escapes in both values and names. A
// minus sign makes the value "not a whole number" rather than out of range. A value above 32 bits
// is reported against 0 to 4294967295, not against the setting's own range.
TEST(Profile, AValueThatIsNoNumberIsSaidSoWithControlCharactersEscaped) {
    const struct {
        const char* text;
        const char* message;
    } cases[] = {
        {"hPos=abc\n", "line 1: hPos: the value \"abc\" is not a whole number"},
        {"hPos=-1\n", "line 1: hPos: the value \"-1\" is not a whole number"},
        {"hPos=\x1b[2J\n", "line 1: hPos: the value \"\\x1b[2J\" is not a whole number"},
        {"h\x07Pos=1\n", "line 1: unknown setting \"h\\x07Pos\""},
        {"hPos=99999999999\n",
         "line 1: hPos: the value \"99999999999\" is outside 0 to 4294967295"},
    };
    // ADD_FAILURE marks a text that is not refused but lets the loop go on to the next case.
    for (const auto& c : cases) {
        try {
            Profile::read(c.text);
            ADD_FAILURE() << "no error: " << c.text;
        } catch (const ProfileError& e) {
            EXPECT_EQ(e.message(), QString::fromUtf8(c.message));
        }
    }
}

// The message gives the line, the setting name, the quoted value and that setting's own range.
TEST(Profile, ErrorTextNamesLineSettingAndRange) {
    try {
        Profile::read("# x\nblackLevel=200\n");
        FAIL() << "no error";
    } catch (const ProfileError& e) {
        EXPECT_EQ(e.message(), "line 2: blackLevel: the value \"200\" is outside 0 to 128");
    }
}

TEST(Profile, CommandsAndReportedValuesAreNeverSent) {
    const auto settings = Profile::read(
        "factoryReset=1\nimageadjust=1\nmemocentering=1\nremindcenter=1\ndeletcentememo=1\n"
        "freeze=1\nSTADNBY=1\nlockings=1\naddrdbg=5\ndatadbg=5\ndeviceType=65\nhPos=1\n");
    const Profile::Plan plan = Profile::plan(settings, Profile::Values{});
    ASSERT_EQ(plan.changes.size(), 1u);
    EXPECT_EQ(plan.changes[0].index, P::hPos);
    EXPECT_EQ(plan.notes.size(), 11);
    EXPECT_TRUE(plan.notes.first().startsWith("line 1: factoryReset skipped"));
}

// A type-65 profile on a type-64 device. Only Restored settings become changes, and the four
// genlock lines that are plain in this profile each give a note.
TEST(Profile, AProfileOfTheGenlockModelOnTheOtherModelSkipsGenlockWithANote) {
    const auto settings = Profile::read(Profile::write(deviceValues(65), Noon));
    Profile::Values device{};
    device[P::deviceType] = 64;
    const Profile::Plan plan = Profile::plan(settings, device);
    for (const Profile::Change& c : plan.changes)
        EXPECT_EQ(ParameterSettings::profileRole(c.index),
                  ParameterSettings::ProfileRole::Restored);
    ASSERT_EQ(plan.notes.size(), 4);
    for (const QString& note : plan.notes)
        EXPECT_TRUE(note.endsWith("this model has no genlock input")) << qPrintable(note);
    // The other way round the genlock lines are comments: nothing to skip.
    const auto fromGamma = Profile::read(Profile::write(deviceValues(64), Noon));
    device[P::deviceType] = 65;
    EXPECT_TRUE(Profile::plan(fromGamma, device).notes.isEmpty());
}

} // namespace
