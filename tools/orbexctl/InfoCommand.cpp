// SPDX-License-Identifier: GPL-3.0-or-later
// info: the model, firmware version, checksums and option of the device.
#include "Commands.h"
#include "DeviceSession.h"
#include "DeviceText.h"
#include "ExitStatus.h"
#include "Orbex_d.h"

// Arguments are refused before any port opens. The work reads only the driver's stored values once
// the device has reported.
PortWork prepareInfo(const Invocation& invocation) {
    if (!invocation.arguments.isEmpty())
        throw UsageError(QStringLiteral("info takes no arguments"));
    return {[](DeviceSession& session) {
        const TOrbex& d = session.driver();
        using DeviceText::hex4;
        // The device type appears both as the model's name and as the raw number, so an unknown
        // type can still be identified.
        const QStringList lines{
            QStringLiteral("model: %1 (device type %2)")
                .arg(DeviceText::modelName(d.deviceType()))
                .arg(d.deviceType()),
            QStringLiteral("firmware: ") + DeviceText::firmwareVersion(d.VERUPD()),
            // The checksums as the About window words them.
            QStringLiteral("I  = ") + hex4(d.Ichecksum()),
            QStringLiteral("K  = ") + hex4(d.Kchecksum()),
            QStringLiteral("S  = ") + hex4(d.Schecksum()),
            QStringLiteral("V  = ") + hex4(d.Vchecksum()),
            QStringLiteral("F  = ") + hex4(d.Fchecksum()),
            QStringLiteral("SDI option: ") + (DeviceText::hasSdiOption(d.options())
                                                  ? QStringLiteral("installed")
                                                  : QStringLiteral("not installed")),
        };
        // Each line goes through session.print, so with several ports every line carries its port
        // in front.
        for (const QString& line : lines)
            session.print(line);
        session.finish(ExitStatus::Done);
    }};
}
