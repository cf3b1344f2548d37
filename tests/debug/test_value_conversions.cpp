// SPDX-License-Identifier: GPL-3.0-or-later
#include "Errors.h"
#include "ValueConversions.h"

#include <gtest/gtest.h>

using namespace ValueConversions;

namespace {

struct IntegerCase {
    const char* text;
    int value;
};

class ReadInteger : public ::testing::TestWithParam<IntegerCase> {};

TEST_P(ReadInteger, ReadsTheNumber) {
    // Each text must convert to its integer without an error.
    EXPECT_EQ(readInteger(QString::fromLatin1(GetParam().text)), GetParam().value);
}

// Leading zeros, leading blanks and a plus sign are accepted; both int limits convert, and a "$"
// prefix reads hexadecimal ("$10" is 16).
INSTANTIATE_TEST_SUITE_P(Texts, ReadInteger,
                         ::testing::Values(IntegerCase{"0", 0}, IntegerCase{"128", 128},
                                           IntegerCase{"0070000", 70000}, IntegerCase{"  42", 42},
                                           IntegerCase{"+7", 7}, IntegerCase{"-1", -1},
                                           IntegerCase{"2147483647", 2147483647},
                                           IntegerCase{"-2147483648", -2147483647 - 1},
                                           IntegerCase{"$10", 16}));

class ReadIntegerRefuses : public ::testing::TestWithParam<const char*> {};

// readInteger() must throw EConvertError whose message quotes the text as given; if nothing is
// thrown, FAIL() names the text.
TEST_P(ReadIntegerRefuses, WithAConvertErrorNamingTheText) {
    const QString text = QString::fromLatin1(GetParam());
    try {
        readInteger(text);
        FAIL() << "no error for '" << GetParam() << "'";
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("'%1' is not a valid integer value").arg(text));
    }
}

// "128 " is what opening the editor writes into the decimal field.
INSTANTIATE_TEST_SUITE_P(Texts, ReadIntegerRefuses,
                         ::testing::Values("", " ", "-", "128 ", "12a", "2147483648", "-2147483649",
                                           "99999999999999999999", "$"));

TEST(Hex4, PadsToFourCapitalDigitsAndGrowsBeyond) {
    // At least four capital hexadecimal digits, with more when the value needs them: 70000 gives
    // 11170.
    EXPECT_EQ(hex4(0), QStringLiteral("0000"));
    EXPECT_EQ(hex4(128), QStringLiteral("0080"));
    EXPECT_EQ(hex4(300), QStringLiteral("012C"));
    EXPECT_EQ(hex4(44928), QStringLiteral("AF80"));
    EXPECT_EQ(hex4(70000), QStringLiteral("11170"));
    EXPECT_EQ(hex4(2147483647), QStringLiteral("7FFFFFFF"));
    // A negative value is shown as its 32-bit pattern, so -1 gives FFFFFFFF.
    EXPECT_EQ(hex4(-1), QStringLiteral("FFFFFFFF"));
}

struct BintodecCase {
    const char* bits;
    const char* decimal;
};

class Bintodec : public ::testing::TestWithParam<BintodecCase> {};

// The bit text is read in groups of four separated by dots and the result is returned as a decimal
// text.
TEST_P(Bintodec, SumsTheGroups) {
    EXPECT_EQ(bintodec(QString::fromLatin1(GetParam().bits)),
              QString::fromLatin1(GetParam().decimal));
}

// A final "b" or "." ends the text the same way; a text whose groups are not all four bits wide,
// like "100.0000b", gives "0", and so do a 21-character text and an empty one.
INSTANTIATE_TEST_SUITE_P(
    Texts, Bintodec,
    ::testing::Values(BintodecCase{"0000.0000.1000.0000b", "128"}, BintodecCase{"1010b", "10"},
                      BintodecCase{"1111.1111.1111.1111b", "65535"},
                      BintodecCase{"0000.0000.1000.0001.", "129"}, BintodecCase{"0001.0010b", "18"},
                      BintodecCase{"100.0000b", "0"},
                      // the first four of five groups, as a bit switch reads them
                      BintodecCase{"0001.0001.0001.0111.", "4375"},
                      // 21 characters: the opening step's trailing blank
                      BintodecCase{"0000.0000.1000.0000b ", "0"}, BintodecCase{"", "0"}));

TEST(Bintodec, ANonDigitBitIsAConvertError) {
    // Any character other than 0 or 1 in a bit place throws EConvertError instead of giving a
    // number.
    EXPECT_THROW(bintodec(QStringLiteral("10x1b")), EConvertError);
}

TEST(BitFields, TakeTheFirstFourGroups) {
    // Only the first four groups fill the 16 fields; the fifth group, "0000", is dropped.
    const auto fields = bitFields(QStringLiteral("0001.0001.0001.0111.0000b"));
    EXPECT_EQ(QString(fields.data(), 16), QStringLiteral("0001000100010111"));
    // A shorter text fills the first fields and the rest stay '0'.
    const auto shortText = bitFields(QStringLiteral("1010b"));
    EXPECT_EQ(QString(shortText.data(), 16), QStringLiteral("1010000000000000"));
}

TEST(BitFields, PositionsSkipTheDots) {
    // The place of bit index i in the dotted text, counted from 1, is i plus i/4 plus 1: index 4
    // gives 6 and index 15 gives 19, skipping the dots.
    EXPECT_EQ(bitPosition(0), 1);
    EXPECT_EQ(bitPosition(3), 4);
    EXPECT_EQ(bitPosition(4), 6);
    EXPECT_EQ(bitPosition(8), 11);
    EXPECT_EQ(bitPosition(15), 19);
}

} // namespace
