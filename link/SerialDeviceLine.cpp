// SPDX-License-Identifier: GPL-3.0-or-later
#include "SerialDeviceLine.h"

// A failed open leaves m_openError set and skips lowering DTR and RTS.
SerialDeviceLine::SerialDeviceLine(const std::string& path)
    : m_line(serial::SerialLine::openExclusive(path, m_openError)) {
    if (!m_line.isOpen())
        return;
    m_line.dropDtrRts();
    m_line.flushBoth();
}
