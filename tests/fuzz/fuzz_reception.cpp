// SPDX-License-Identifier: GPL-3.0-or-later
// The driver's reception: the emulator's replies to arbitrary host bytes, and
// arbitrary noise, reach the driver cut into arbitrary chunks, while change
// handlers write values back, clear or replace their own event, or receive
// more bytes from inside an event. After a final refresh the driver must hold
// what the emulator holds.
#include "CommandTable.h"
#include "EmulatedDevice.h"
#include "FuzzSupport.h"
#include "Orbex_d.h"

#include <fuzzer/FuzzedDataProvider.h>

using FuzzSupport::require;

namespace {

// A longer reply line, cut in front of its line end, is dropped by the driver
// as overlong (as it is meant to be); the final comparison leaves such
// parameters out.
constexpr qsizetype LongestComparableReply = 9;

enum class Handler { WriteBack, ClearItself, ReplaceItself, ReceiveMore, Count };

class Reception {
public:
    explicit Reception(FuzzedDataProvider& input)
        : m_input(input), m_device(input.ConsumeBool() ? 65 : 64) {
        m_driver.OnRecString = [this](QObject*, int) {
            require(CommandTable::findReplyKey(m_driver.receivedString()) >= 0,
                    "a reported reply begins with a reply key");
        };
        const int handlers = m_input.ConsumeIntegralInRange(0, 8);
        for (int i = 0; i < handlers; ++i)
            install(m_input.ConsumeIntegralInRange(0, CommandTable::ParameterCount - 1),
                    Handler(m_input.ConsumeIntegralInRange(0, int(Handler::Count) - 1)));
        m_nestedBytes = QByteArray::fromStdString(m_input.ConsumeRandomLengthString(32));
    }

    void run() {
        while (m_input.remaining_bytes() > 0) {
            const QByteArray bytes = QByteArray::fromStdString(m_input.ConsumeRandomLengthString());
            feed(m_input.ConsumeBool() ? m_device.receive(bytes) : bytes);
        }
        // Nothing may be added behind the driver's back from here on. The
        // line end closes whatever partial line the noise left.
        m_final = true;
        feed("\r\n" + m_device.receive(CommandTable::RefreshRequest));
        for (int i = 0; i < CommandTable::ParameterCount; ++i) {
            if (m_driver.value(i) != m_device.value(i))
                require(m_device.replyLine(i).size() - 2 > LongestComparableReply,
                        "after a refresh the driver holds the emulator's values");
        }
    }

private:
    // Hands the bytes over in chunks of the input's choosing; the rest in one
    // piece once the input is used up.
    void feed(const QByteArray& bytes) {
        for (qsizetype at = 0; at < bytes.size();) {
            const qsizetype size = m_input.remaining_bytes() > 0
                                       ? m_input.ConsumeIntegralInRange<qsizetype>(1, 24)
                                       : bytes.size() - at;
            m_driver.ReceiveData(bytes.mid(at, size));
            at += size;
        }
    }

    void install(int index, Handler kind) {
        TqmNotifyEvent& event = m_driver.changeEvent(index);
        switch (kind) {
        case Handler::WriteBack:
            event = [this, index](QObject*, int) { writeBack(index); };
            break;
        case Handler::ClearItself:
            event = [this, index](QObject*, int) { m_driver.changeEvent(index) = nullptr; };
            break;
        case Handler::ReplaceItself:
            event = [this, index](QObject*, int) {
                m_driver.changeEvent(index) = [this, index](QObject*, int) { writeBack(index); };
            };
            break;
        case Handler::ReceiveMore:
            event = [this](QObject*, int) {
                if (!m_final && m_depth < 3) {
                    ++m_depth;
                    m_driver.ReceiveData(m_nestedBytes);
                    --m_depth;
                }
            };
            break;
        case Handler::Count:
            break;
        }
    }

    void writeBack(int index) {
        if (CommandTable::isWritable(index))
            m_driver.writeValue(index, m_driver.value(index));
    }

    FuzzedDataProvider& m_input;
    EmulatedDevice m_device;
    TOrbex m_driver;
    QByteArray m_nestedBytes;
    bool m_final = false;
    int m_depth = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    Reception(input).run();
    return 0;
}
