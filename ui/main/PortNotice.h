// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "PortProblem.h"
#include "SerialDevices.h"

#include <QFrame>
#include <QSet>

class QLabel;
class QPushButton;
class TForm1;

// An information bar above the window's pages that says why the chosen port
// does not open, where the user can do something about it: no permission or
// busy, with the hint and a button to "Serial ports...". It tells each reason
// once a run, never blocks, and goes away when the port opens. On first start
// with no serial device at all, it says so and points to the emulator. On a
// unit shared by the orbexd service it tells what the service says: the unit
// lost behind it, a change refused to a monitor.
class PortNotice : public QFrame {
    Q_OBJECT
public:
    // Places itself in `window`, hidden. `firstStart`: the program remembers
    // no port yet; `devices` looks for serial devices then.
    PortNotice(TForm1* window, bool firstStart,
               SerialDeviceScanner devices = SerialDeviceScanner());

private:
    void showPortState();
    void tell(PortProblem problem, const QString& text);
    void dismiss();

    TForm1* m_window;
    bool m_firstStart;
    SerialDeviceScanner m_devices;
    PortProblem m_shown = PortProblem::None; // Missing: no serial device at all
    QSet<PortProblem> m_told;
    QLabel* m_text;
    QPushButton* m_portsButton;
};
