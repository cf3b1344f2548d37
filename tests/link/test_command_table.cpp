// SPDX-License-Identifier: GPL-3.0-or-later
#include "CommandTable.h"
#include "Errors.h"

#include <QSet>
#include <gtest/gtest.h>

namespace {

using namespace CommandTable;

// The reply key of every row, in index order.
QList<QByteArray> allKeys() {
    QList<QByteArray> keys;
    for (int i = 0; i < ParameterCount; ++i)
        keys << replyKey(i);
    return keys;
}

TEST(CommandTable, ReplyKeysAreDistinctAndNoneBeginsAnother) {
    const QList<QByteArray> keys = allKeys();
    // Equal set and list sizes mean no two keys are equal.
    EXPECT_EQ(QSet<QByteArray>(keys.begin(), keys.end()).size(), ParameterCount);
    int underscored = 0;
    for (const QByteArray& key : keys) {
        EXPECT_TRUE(key.size() >= 2 && key.size() <= 4) << key.constData();
        for (char c : key)
            EXPECT_TRUE((c >= 'A' && c <= 'Z') || c == '_') << key.constData();
        underscored += key.endsWith('_');
        // No key may begin another, or a line starting with the longer key would match both. With
        // keys "VS" and "VSX", the line "VSX1" would be ambiguous.
        for (const QByteArray& other : keys)
            EXPECT_TRUE(key == other || !other.startsWith(key))
                << key.constData() << " begins " << other.constData();
    }
    // Exactly five keys end with '_', such as "I_".
    EXPECT_EQ(underscored, 5);
}

TEST(CommandTable, CommandCodesAreDistinctCaseSensitively) {
    QSet<QByteArray> codes;
    for (int i = 0; i < ParameterCount; ++i) {
        const QByteArray code = commandCode(i);
        // Codes are one or two characters and distinct even where only case differs, as "h" and
        // "H" show; none may equal RefreshRequest.
        EXPECT_TRUE(code.size() == 1 || code.size() == 2) << code.constData();
        codes.insert(code);
    }
    EXPECT_EQ(codes.size(), ParameterCount);
    EXPECT_TRUE(codes.contains("h") && codes.contains("H"));
    EXPECT_FALSE(codes.contains(RefreshRequest));
}

TEST(CommandTable, WritableAndBooleanRowsAreThoseOfTheTable) {
    QList<int> writable, booleans;
    for (int i = 0; i < ParameterCount; ++i) {
        if (isWritable(i))
            writable << i;
        if (isBoolean(i))
            booleans << i;
    }
    // Rows are gathered in ascending order, so the lists compare in order: writable rows are 0, 1,
    // 11, 12, 24..49 and 53..58.
    QList<int> expectedWritable{0, 1, 11, 12};
    for (int i = 24; i <= 49; ++i)
        expectedWritable << i;
    for (int i = 53; i <= 58; ++i)
        expectedWritable << i;
    EXPECT_EQ(writable, expectedWritable);
    EXPECT_EQ(booleans,
              (QList<int>{11, 18, 19, 20, 21, 22, 37, 38, 42, 43, 44, 45, 46, 47, 48, 58}));
}

struct KeySearch {
    const char* line;
    const char* key; // nullptr: no key matches
};

class ReplyKeySearch : public ::testing::TestWithParam<KeySearch> {};

TEST_P(ReplyKeySearch, FindsTheKeyAtTheStartOfTheLine) {
    const KeySearch c = GetParam();
    const int index = findReplyKey(c.line);
    if (c.key)
        EXPECT_EQ(index >= 0 ? replyKey(index) : QByteArray("<none>"), QByteArray(c.key));
    else
        EXPECT_EQ(index, -1);
}

// Matching is case-sensitive and anchored at the first character: "hp128" and " HP1" find nothing,
// nor do "IE2P" and the empty line.
INSTANTIATE_TEST_SUITE_P(Lines, ReplyKeySearch,
                         ::testing::Values(KeySearch{"IFD123", "IFD"}, KeySearch{"VS10", "VS"},
                                           KeySearch{"ZHP5", "ZHP"}, KeySearch{"VERU7", "VERU"},
                                           KeySearch{"I_5", "I_"}, KeySearch{"STBY1", "STBY"},
                                           KeySearch{"hp128", nullptr}, KeySearch{" HP1", nullptr},
                                           KeySearch{"IE2P", nullptr}, KeySearch{"", nullptr}));

TEST(CommandTable, NamesFollowTheIndex) {
    EXPECT_EQ(replyKey(58), "STBY");
    EXPECT_EQ(commandCode(58), "ZZ");
    EXPECT_EQ(propertyName(24), "hPos");
    EXPECT_EQ(eventName(24), "OnHPOSchange");
    EXPECT_EQ(eventName(49), "OnGLKREQchange");
    EXPECT_EQ(commandCode(DeviceTypeIndex), "?");
}

TEST(CommandTable, IndexOutsideTheTableIsRefused) {
    // -1, and 59 (one past the last row), as well as far-off indices, must throw ERangeError.
    for (int index : {-1, 59, 1000}) {
        EXPECT_THROW(replyKey(index), ERangeError);
        EXPECT_THROW(commandCode(index), ERangeError);
        EXPECT_THROW(isWritable(index), ERangeError);
    }
}

// The text before the first blank, which is the line's console code.
QString firstField(const QString& line) {
    return line.section(QChar(' '), 0, 0);
}

TEST(DescriptionLines, FiftyNineInTheConsoleOrder) {
    const QStringList& lines = descriptionLines();
    QStringList fields;
    for (const QString& line : lines)
        fields << firstField(line);
    EXPECT_EQ(fields,
              QString("# @ > ? U xi xk xs xv xf yo Y yl il is id it ik ip ih iv ii io if h v w s "
                      "H V W S k r g b f a z F P M R yp yc E l L p GR GA GF GT GS GP e GL D xu")
                  .split(' '));
    EXPECT_TRUE(fields.contains("yc"));
    // "ZZ" is commandCode(58), yet it is no description line's code.
    for (const char* absent : {"ye", "o", "ZZ"})
        EXPECT_FALSE(fields.contains(absent)) << absent;
}

TEST(DescriptionLines, CodeTenBlanksKeySevenBlanksText) {
    for (const QString& line : descriptionLines()) {
        const QString code = firstField(line);
        // Code, then ten blanks (eleven after "xu"), then the reply key, seven blanks and the
        // text. The non-blank checks make each count exact, not a minimum.
        const int blanksAfterCode = code == "xu" ? 11 : 10;
        const QString afterCode = line.mid(code.size());
        // ASSERT stops at the first bad line, because the offsets below assume this layout.
        ASSERT_TRUE(afterCode.startsWith(QString(blanksAfterCode, ' ')) &&
                    afterCode[blanksAfterCode] != ' ')
            << qPrintable(line);
        const QString rest = afterCode.mid(blanksAfterCode);
        const QString key = rest.section(' ', 0, 0);
        EXPECT_TRUE(rest.mid(key.size()).startsWith(QString(7, ' ')) && rest[key.size() + 7] != ' ')
            << qPrintable(line);
    }
}

TEST(DescriptionLines, KeepTheirExactTexts) {
    const QStringList& lines = descriptionLines();
    // The typographic apostrophe (U+2019), trailing blanks and inner quotes.
    EXPECT_TRUE(lines.contains(QString::fromUtf8("D          RGBI       type d’entrée")));
    EXPECT_TRUE(lines.contains(QString::fromUtf8("xu           VERU       Version du l’upgrade")));
    // contains compares whole lines, so a trimmed trailing blank here would fail.
    EXPECT_TRUE(lines.contains(QString::fromUtf8("w          HW       taille horizontale ")));
    EXPECT_TRUE(lines.contains(QString::fromUtf8("io          IOO       entrée \"Out Of Range\"")));
    EXPECT_TRUE(
        lines.contains(QString::fromUtf8("p          IE2P       Signal de fin du rechargement des "
                                         "réglages usines depuis l’EEPROM")));
}

} // namespace
