// SPDX-License-Identifier: GPL-3.0-or-later
// orbexd's reader of a client's bytes: commands, partial commands, raw text
// and floods, in arbitrary chunks. The commands do not depend on how the
// bytes arrive; what the service would send on to the unit (the raw text and
// the commands, in their order) reads as the same commands on the device;
// raw text is never blank and no line in a piece of it passes the bound.
#include "ClientParser.h"
#include "CommandReader.h"
#include "CommandTable.h"
#include "FuzzSupport.h"

#include <algorithm>
#include <fuzzer/FuzzedDataProvider.h>

using FuzzSupport::require;

namespace {

struct Outcome {
    std::vector<CommandReader::Command> commands;
    QByteArray forwarded; // raw text and command texts, in order
    bool stopped = false;
};

QByteArray commandText(const CommandReader::Command& command) {
    if (command.index == CommandReader::Refresh)
        return CommandTable::RefreshRequest;
    return (command.value ? QByteArray::number(*command.value) : QByteArray()) +
           CommandTable::commandCode(command.index);
}

Outcome read(const QByteArray& bytes, const std::vector<std::size_t>& cuts) {
    ClientParser parser;
    Outcome outcome;
    for (qsizetype at = 0, turn = 0; at < bytes.size(); ++turn) {
        const qsizetype size = qsizetype(cuts[std::size_t(turn) % cuts.size()]);
        for (const ClientParser::Event& event : parser.feed(bytes.mid(at, size))) {
            require(!outcome.stopped, "nothing follows the end of a session");
            switch (event.kind) {
            case ClientParser::Event::Kind::Hello:
                require(outcome.commands.empty() && outcome.forwarded.isEmpty(),
                        "the hello comes first");
                break;
            case ClientParser::Event::Kind::BadHello:
            case ClientParser::Event::Kind::Overlong:
                outcome.stopped = true;
                break;
            case ClientParser::Event::Kind::Command:
                require(event.command.index == CommandReader::Refresh ||
                            (event.command.index >= 0 &&
                             event.command.index < CommandTable::ParameterCount),
                        "a command names a parameter or the refresh");
                outcome.commands.push_back(event.command);
                outcome.forwarded += commandText(event.command);
                break;
            case ClientParser::Event::Kind::Raw:
                require(std::any_of(
                            event.raw.cbegin(), event.raw.cend(),
                            [](char c) { return c != ' ' && c != '\t' && c != '\r' && c != '\n'; }),
                        "raw text is never blanks and line ends alone");
                // Blank line ends between commands are not handed out, so
                // a line is only seen whole inside one piece of raw text.
                for (qsizetype rawLine = 0; const char c : event.raw) {
                    rawLine = c == '\r' || c == '\n' ? 0 : rawLine + 1;
                    require(rawLine <= ClientParser::MaxRawLineLength, "raw lines are bounded");
                }
                outcome.forwarded += event.raw;
                break;
            }
        }
        at += size;
    }
    return outcome;
}

bool sameCommands(const std::vector<CommandReader::Command>& a,
                  const std::vector<CommandReader::Command>& b) {
    return std::equal(a.cbegin(), a.cend(), b.cbegin(), b.cend(), [](const auto& x, const auto& y) {
        return x.index == y.index && x.value == y.value;
    });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    const bool greeted = input.ConsumeBool();
    const std::vector<std::size_t> cuts = {input.ConsumeIntegralInRange<std::size_t>(1, 16),
                                           input.ConsumeIntegralInRange<std::size_t>(1, 16)};
    QByteArray bytes = QByteArray::fromStdString(input.ConsumeRemainingBytesAsString());
    if (greeted)
        bytes.prepend("UNIT a\r\n");

    const Outcome whole = read(bytes, {std::size_t(bytes.size()) + 1});
    const Outcome chunked = read(bytes, cuts);
    require(sameCommands(whole.commands, chunked.commands),
            "the commands do not depend on how the bytes arrive");
    require(whole.stopped == chunked.stopped, "a session ends at the same byte however cut");
    if (!whole.stopped)
        require(sameCommands(CommandReader::commandsIn(whole.forwarded), whole.commands),
                "what goes on to the unit reads as the client's commands");
    return 0;
}
