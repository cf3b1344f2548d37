// SPDX-License-Identifier: GPL-3.0-or-later
// What an orbexd service sends a client line, after its OK: whatever comes,
// the device's bytes are exactly the lines that do not start with "!", every
// such line of the service's comes out as one bounded word, and how the bytes
// are cut into reads changes nothing. Port names: any text parses without
// harm, and a parsed name names a unit the hello can carry.
#include "FuzzSupport.h"
#include "ServiceName.h"
#include "ServiceReader.h"

#include <fuzzer/FuzzedDataProvider.h>
#include <string>
#include <vector>

using FuzzSupport::require;

namespace {

struct Split {
    std::string device;
    std::vector<std::string> words;
};

// The reader fed in pieces whose lengths `cuts` gives in turn (0: the rest).
Split feed(const std::string& bytes, const std::vector<std::size_t>& cuts) {
    net::ServiceReader reader;
    Split split;
    std::size_t at = 0;
    for (std::size_t i = 0; at < bytes.size(); ++i) {
        std::size_t length = i < cuts.size() ? cuts[i] : 0;
        if (length == 0 || length > bytes.size() - at)
            length = bytes.size() - at;
        reader.take(bytes.data() + at, length, split.device, split.words);
        at += length;
    }
    return split;
}

// The same split, line by line, as the protocol says it.
Split byLines(const std::string& bytes) {
    Split split;
    std::size_t start = 0;
    while (start < bytes.size()) {
        const std::size_t end = bytes.find('\n', start);
        const std::size_t next = end == std::string::npos ? bytes.size() : end + 1;
        const std::string line = bytes.substr(start, next - start);
        if (line.front() != '!') {
            split.device += line;
        } else if (end != std::string::npos) {
            std::string word = line.substr(1, line.size() - 2);
            if (!word.empty() && word.back() == '\r')
                word.pop_back();
            split.words.push_back(word.substr(0, net::ServiceReader::WordLimit));
        }
        start = next;
    }
    return split;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    const std::string name = input.ConsumeRandomLengthString(200);
    if (const auto address = net::parseServiceName(name)) {
        const std::string hello = net::helloLine(*address);
        require(hello.find('\n') == hello.size() - 1, "a hello is one line");
        require(!address->unit.empty() && address->unit.size() <= 32, "units are 1 to 32 long");
        require(!address->tcp || address->monitor, "the TCP face is a monitor's");
    }
    std::vector<std::size_t> cuts;
    for (int i = 0; i < 8; ++i)
        cuts.push_back(input.ConsumeIntegralInRange<std::size_t>(0, 64));
    const std::string bytes = input.ConsumeRemainingBytesAsString();
    const Split whole = feed(bytes, {});
    const Split cut = feed(bytes, cuts);
    const Split expected = byLines(bytes);
    require(whole.device == cut.device && whole.words == cut.words,
            "the cut into reads changes nothing");
    require(whole.device == expected.device, "the device gets every line not starting with !");
    require(whole.words == expected.words, "each ! line is one word, bounded");
    return 0;
}
