// SPDX-License-Identifier: GPL-3.0-or-later
// The emulator's command reader: host bytes in arbitrary chunks give the same
// answer as in one piece, every answer is whole reply lines, and no setting
// leaves its range.
#include "CommandTable.h"
#include "DeviceSettings.h"
#include "EmulatedDevice.h"
#include "FuzzSupport.h"
#include "ParameterSettings.h"

#include <fuzzer/FuzzedDataProvider.h>

using FuzzSupport::require;

namespace {

// The line the device sends after a factory reset, besides the reply lines.
const QByteArray ReloadedLine = QByteArrayLiteral("IE2P");

// Splitting at LF leaves each line's CR on it, and after a final CR LF it leaves one empty piece,
// which is skipped; "AB1\r\n" gives "AB1\r" and "".
void checkReplies(const QByteArray& replies) {
    require(replies.isEmpty() || replies.endsWith("\r\n"), "answers are whole lines");
    for (const QByteArray& line : replies.split('\n')) {
        if (line.isEmpty())
            continue;
        require(line.endsWith('\r'), "lines end with CR LF");
        const QByteArray text = line.chopped(1);
        // The reload line carries no value, so it is neither looked up as a reply key nor parsed.
        if (text == ReloadedLine)
            continue;
        const int index = CommandTable::findReplyKey(text);
        require(index >= 0, "a reply line begins with a reply key");
        bool ok = false;
        // What follows the key must parse as an unsigned number; an empty rest fails toUInt, so a
        // bare key is refused.
        text.mid(CommandTable::replyKey(index).size()).toUInt(&ok);
        require(ok, "a reply key is followed by its value");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    const quint32 type = input.ConsumeBool() ? 65 : 64;
    // The two chunk sizes take turns: cuts {3, 5} over 10 bytes give pieces of 3, 5 and 2, as mid
    // stops at the end.
    const std::vector<std::size_t> cuts = {input.ConsumeIntegralInRange<std::size_t>(1, 16),
                                           input.ConsumeIntegralInRange<std::size_t>(1, 16)};
    const QByteArray bytes = QByteArray::fromStdString(input.ConsumeRemainingBytesAsString());

    EmulatedDevice whole(type);
    const QByteArray answer = whole.receive(bytes);
    checkReplies(answer);

    EmulatedDevice chunked(type);
    QByteArray chunkedAnswer;
    for (qsizetype at = 0, turn = 0; at < bytes.size(); ++turn) {
        const qsizetype size = qsizetype(cuts[std::size_t(turn) % cuts.size()]);
        chunkedAnswer += chunked.receive(bytes.mid(at, size));
        at += size;
    }
    require(chunkedAnswer == answer, "the answer does not depend on how the bytes arrive");

    for (int i = 0; i < CommandTable::ParameterCount; ++i) {
        require(chunked.value(i) == whole.value(i), "the same bytes give the same settings");
        // Only writable parameters are held to their maximum; the others are not checked against a
        // range.
        if (CommandTable::isWritable(i))
            require(whole.value(i) <= ParameterSettings::maximum(i), "settings stay in range");
        // Each parameter's reply line must be found as that same parameter, so no other key may
        // match it first.
        require(CommandTable::findReplyKey(whole.replyLine(i)) == i,
                "the driver reads each reply line as its own parameter");
    }
    return 0;
}
