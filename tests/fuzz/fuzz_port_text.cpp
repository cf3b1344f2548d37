// SPDX-License-Identifier: GPL-3.0-or-later
// The serial port's texts: the terminator text ("#13#10") and the port names
// that resolve to device paths.
#include "ComPort.h"
#include "FuzzSupport.h"

#include <QRegularExpression>
#include <fuzzer/FuzzedDataProvider.h>

using FuzzSupport::require;

namespace {

// The one port name given a path of its own by the environment.
const QString MappedName = QStringLiteral("com7");
const QString MappedPath = QStringLiteral("/tmp/fuzz-mapped-port");

void terminator(const QString& text) {
    TComPort port;
    try {
        port.setTerminator(text);
    } catch (const EComError&) {
        require(port.Terminator() == QStringLiteral("#13#10") || text.size() <= 1,
                "a refused terminator text leaves CR LF, or nothing for an empty one");
        return;
    }
    const QString written = port.Terminator();
    require(!written.isEmpty(), "an accepted terminator is never empty");
    port.setTerminator(written);
    require(port.Terminator() == written, "a terminator's text reads back the same");
}

void portName(const QString& name) {
    const QString path = TComPort::resolvePortName(name);
    static const QRegularExpression comName(QStringLiteral(R"(^(?:\\\\\.\\)?com(\d+)$)"),
                                            QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = comName.match(name);
    if (path == name)
        return; // not a port name, or com1 given as its own path
    require(match.hasMatch(), "only a port name resolves to another path");
    const qint64 number = match.captured(1).toLongLong();
    require(number >= 1, "com0 is no port");
    if (number == 7)
        require(path == MappedPath, "the environment's path wins");
    else
        require(path == QStringLiteral("/dev/ttyS") + QString::number(number - 1),
                "comN is /dev/ttyS{N-1}");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool mapped =
        qputenv(("ORBEX_" + MappedName.toUpper()).toLatin1().constData(), MappedPath.toLatin1());
    require(mapped, "the environment takes the mapped port");
    FuzzedDataProvider input(data, size);
    const bool isName = input.ConsumeBool();
    const QString text = QString::fromUtf8(input.ConsumeRemainingBytesAsString());
    if (isName)
        portName(text);
    else
        terminator(text);
    return 0;
}
