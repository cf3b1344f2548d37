// SPDX-License-Identifier: GPL-3.0-or-later
// The Telnet/RFC 2217 client layer under a network port: whatever the server
// sends, no command byte reaches the data, the data comes through as sent,
// how the bytes are cut into reads changes nothing, and every answer is a
// well-formed command. Fed as a server would, a subnegotiation longer than
// the bound ends the stream as misbehaving, and nothing comes out after it.
#include "FuzzSupport.h"
#include "Telnet.h"

#include <fuzzer/FuzzedDataProvider.h>
#include <string>
#include <vector>

using FuzzSupport::require;

namespace {

constexpr unsigned char Iac = net::Telnet::Iac;
constexpr unsigned char Se = 240;
constexpr unsigned char Sb = 250;
constexpr unsigned char Will = 251;

struct Result {
    std::string data;
    std::string output;
    std::string misbehaviour;
};

// Feeds `bytes` in pieces whose lengths `cuts` gives in turn (0: the rest).
Result feed(const std::string& bytes, const std::vector<std::size_t>& cuts) {
    net::Telnet telnet(net::ComPortSettings{});
    telnet.start();
    Result result;
    std::size_t at = 0;
    for (std::size_t i = 0; at < bytes.size(); ++i) {
        std::size_t length = i < cuts.size() ? cuts[i] : 0;
        if (length == 0 || length > bytes.size() - at)
            length = bytes.size() - at;
        const std::size_t dataBefore = result.data.size();
        const std::size_t outputBefore = telnet.output().size();
        const bool misbehaved = !telnet.misbehaviour().empty();
        telnet.receive(bytes.data() + at, length, result.data);
        at += length;
        require(!misbehaved ||
                    (result.data.size() == dataBefore && telnet.output().size() == outputBefore),
                "nothing is taken from a server once it misbehaved");
    }
    result.output = telnet.output();
    result.misbehaviour = telnet.misbehaviour();
    require(result.misbehaviour.empty() ||
                bytes.find(std::string{char(Iac), char(Sb)}) != std::string::npos,
            "only a subnegotiation can pass the bound");
    return result;
}

// What the client sends holds commands only (it sent no data): IAC and a
// verb with its option, or IAC SB ... IAC SE, IAC inside doubled.
bool wellFormedCommands(const std::string& output) {
    std::size_t i = 0;
    while (i < output.size()) {
        if (static_cast<unsigned char>(output[i]) != Iac || i + 2 >= output.size())
            return false;
        const auto verb = static_cast<unsigned char>(output[i + 1]);
        if (verb >= Will) {
            i += 3;
            continue;
        }
        if (verb != Sb)
            return false;
        for (i += 2;; ++i) {
            if (i + 1 >= output.size())
                return false;
            if (static_cast<unsigned char>(output[i]) != Iac)
                continue;
            const auto next = static_cast<unsigned char>(output[++i]);
            if (next == Se)
                break;
            if (next != Iac)
                return false;
        }
        ++i;
    }
    return true;
}

// Raw bytes: with no IAC among them, the data is the bytes (less the NUL
// of a CR NUL, as Telnet's text mode has it: no binary mode was agreed).
void rawBytes(const std::string& bytes, const std::vector<std::size_t>& cuts) {
    const Result whole = feed(bytes, {});
    const Result cut = feed(bytes, cuts);
    require(whole.data == cut.data, "the data does not depend on how the reads are cut");
    require(whole.output == cut.output, "the answers do not depend on how the reads are cut");
    require(whole.misbehaviour == cut.misbehaviour, "the bound does not depend on the cuts");
    require(whole.data.size() <= bytes.size(), "the data is never more than what came");
    require(wellFormedCommands(whole.output.substr(0)), "the client sends well-formed commands");
    require(whole.output.size() <= 256 + 4 * bytes.size(), "negotiation never loops");
    if (bytes.find(char(Iac)) != std::string::npos)
        return;
    std::string expected;
    for (std::size_t i = 0; i < bytes.size(); ++i)
        if (!(bytes[i] == '\0' && i > 0 && bytes[i - 1] == '\r'))
            expected += bytes[i];
    require(whole.data == expected, "data without IAC comes through unchanged");
}

// A server's stream built of data (IAC doubled) and commands: the data
// comes out exactly, no command byte among it.
void stream(FuzzedDataProvider& input) {
    std::string bytes;
    std::string sent;
    while (input.remaining_bytes() > 0) {
        switch (input.ConsumeIntegralInRange(0, 3)) {
        case 0: { // data; NUL left out, whose meaning after CR depends on binary mode
            for (auto c : input.ConsumeBytes<unsigned char>(input.ConsumeIntegralInRange(1, 16))) {
                if (c == 0)
                    continue;
                sent += char(c);
                bytes += char(c);
                if (c == Iac)
                    bytes += char(Iac);
            }
            break;
        }
        case 1: // a negotiation
            bytes += char(Iac);
            bytes += char(input.ConsumeIntegralInRange<unsigned char>(Will, 254));
            bytes += char(input.ConsumeIntegral<unsigned char>());
            break;
        case 2: { // a subnegotiation, the COM port option's answers among them
            bytes += char(Iac);
            bytes += char(Sb);
            for (auto c : input.ConsumeBytes<unsigned char>(input.ConsumeIntegralInRange(0, 80))) {
                bytes += char(c);
                if (c == Iac)
                    bytes += char(Iac);
            }
            bytes += char(Iac);
            bytes += char(Se);
            break;
        }
        default: // a command without option: NOP, data mark, break...
            bytes += char(Iac);
            bytes += char(input.ConsumeIntegralInRange<unsigned char>(Se, Sb - 1));
            break;
        }
    }
    const Result result = feed(bytes, {1, 2, 3, 5, 7});
    require(result.misbehaviour.empty(), "a server within the bounds is not called misbehaving");
    require(result.data == sent, "the data comes through as sent, without any command byte");
    require(wellFormedCommands(result.output), "the client sends well-formed commands");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    if (input.ConsumeBool()) {
        stream(input);
        return 0;
    }
    std::vector<std::size_t> cuts;
    for (int i = input.ConsumeIntegralInRange(0, 8); i > 0; --i)
        cuts.push_back(input.ConsumeIntegralInRange<std::size_t>(1, 16));
    rawBytes(input.ConsumeRemainingBytesAsString(), cuts);
    return 0;
}
