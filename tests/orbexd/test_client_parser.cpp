// SPDX-License-Identifier: GPL-3.0-or-later
#include "ClientParser.h"
#include "CommandTable.h"

#include <gtest/gtest.h>

namespace {

// An event as a short text: "hello a monitor", "bad hello", "cmd h=140",
// "cmd ?", "raw TEXT", "overlong".
QString shown(const ClientParser::Event& event) {
    using Kind = ClientParser::Event::Kind;
    // Overlong breaks out of the switch and reaches the return below it, so every kind yields some
    // text.
    switch (event.kind) {
    case Kind::Hello:
        return QStringLiteral("hello ") + event.unit +
               (event.monitor ? QStringLiteral(" monitor") : QString());
    case Kind::BadHello:
        return QStringLiteral("bad hello");
    // A command prints its code, the refresh index through RefreshRequest rather than commandCode,
    // and adds a value only when one is present: "140h" gives "cmd h=140" and a lone "?" gives
    // "cmd ?".
    case Kind::Command: {
        const CommandReader::Command& c = event.command;
        QString text =
            QStringLiteral("cmd ") + QString::fromLatin1(c.index == CommandReader::Refresh
                                                             ? CommandTable::RefreshRequest
                                                             : CommandTable::commandCode(c.index));
        if (c.value)
            text += QStringLiteral("=%1").arg(*c.value);
        return text;
    }
    case Kind::Raw:
        return QStringLiteral("raw ") + QString::fromLatin1(event.raw);
    case Kind::Overlong:
        break;
    }
    return QStringLiteral("overlong");
}

// The chunks of a case all go to one parser in turn, so input split across feed calls is
// exercised; events lists the expected texts in order of arrival.
struct ParserCase {
    const char* name;
    std::vector<QByteArray> chunks; // fed in turn
    QStringList events;
};

class ClientBytes : public ::testing::TestWithParam<ParserCase> {};

TEST_P(ClientBytes, BecomeHelloCommandsAndRawText) {
    // One parser lives across all chunks, so bytes held back by one feed are completed by the
    // next; the events of every feed are joined in order.
    ClientParser parser;
    QStringList events;
    for (const QByteArray& chunk : GetParam().chunks)
        for (const ClientParser::Event& event : parser.feed(chunk))
            events << shown(event);
    EXPECT_EQ(events, GetParam().events);
}

// A valid hello for unit a, given as its own chunk before the cases that test what follows a
// hello.
const QByteArray Hello = "UNIT a\n";

// In NothingReadAfterABadHello the 140h after the bad hello yields no event; in
// NoiseVoidsTheDigitsBeforeIt the 5 goes out as raw text with the Q, so h gets only 7; in the
// overlong case the first chunk comes out as raw, the second takes the unended line past
// MaxRawLineLength, and nothing after that comes out, not even 140h.
const ParserCase parserCases[] = {
    {"HelloCrLf", {"UNIT rack-3\r\n"}, {"hello rack-3"}},
    {"HelloMonitorInPieces", {"UNIT ra", "ck-3 mon", "itor\n"}, {"hello rack-3 monitor"}},
    {"HelloBadName", {"UNIT rack_3\n"}, {"bad hello"}},
    {"HelloOtherWord", {"HELLO a\n"}, {"bad hello"}},
    {"HelloExtraWord", {"UNIT a writer\n"}, {"bad hello"}},
    {"HelloTooLong", {QByteArray(ClientParser::MaxHelloLength + 1, 'U')}, {"bad hello"}},
    {"NothingReadAfterABadHello", {"UNIT\n140h"}, {"bad hello"}},
    {"HelloAndACommandInOneChunk", {"UNIT a\n140h"}, {"hello a", "cmd h=140"}},
    {"QueriesAndCodesAlone", {Hello, "?#h"}, {"hello a", "cmd ?", "cmd #", "cmd h"}},
    {"LineEndsBetweenCommandsAreDropped",
     {Hello, "140h\r\n150v\r\n"},
     {"hello a", "cmd h=140", "cmd v=150"}},
    {"ACommandSplitWaitsForItsEnd", {Hello, "14", "0", "h"}, {"hello a", "cmd h=140"}},
    {"TwoCharacterCodeSplit", {Hello, "1y", "p"}, {"hello a", "cmd yp=1"}},
    {"RawTextAlone", {Hello, "QqQ\r\n"}, {"hello a", "raw QqQ\r\n"}},
    {"RawTextBeforeACommand", {Hello, "Qq140h"}, {"hello a", "raw Qq", "cmd h=140"}},
    {"DigitsBeyondAnyValueAreDroppedAsTheDeviceDrops",
     {Hello, "999" + QByteArray(18, '0') + "12", "h"},
     {"hello a", "cmd h=12"}},
    {"NoiseVoidsTheDigitsBeforeIt", {Hello, "5Q7h"}, {"hello a", "raw 5Q", "cmd h=7"}},
    {"AnUnfinishedCodeIsRawBeforeTheNextCommand", {Hello, "y#"}, {"hello a", "raw y", "cmd #"}},
    {"RawTextOverLongWithoutLineEnd",
     {Hello, QByteArray(ClientParser::MaxRawLineLength / 2, 'Q'),
      QByteArray(ClientParser::MaxRawLineLength / 2 + 1, 'Q'), "140h"},
     {"hello a", "raw " + QString(ClientParser::MaxRawLineLength / 2, QLatin1Char('Q')),
      "overlong"}},
};

// Each instance is named by the case's name field, which gtest needs to be unique and made of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Cases, ClientBytes, ::testing::ValuesIn(parserCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
