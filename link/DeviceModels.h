// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtGlobal>
#include <array>

// The device models this program knows, one row each, beside the parameter
// table. A row's position is the model's index (window titles, About
// pictures); a device that reports any other type is no known device.
struct DeviceModel {
    quint32 type;         // the device's reply to "?"
    const char* name;     // window title, About window, profiles, orbexctl
    const char* menuName; // the About menu item: the older names, kept
    bool genlock;         // has the genlock input
};

namespace DeviceModels {

// The names are translated in the window (context TForm1) and written as
// they stand into profiles and orbexctl's output.
inline constexpr std::array<DeviceModel, 2> Table{{
    {64, QT_TRANSLATE_NOOP("TForm1", "Orbex Gamma"), QT_TRANSLATE_NOOP("TForm1", "Orbex Alpha"),
     false},
    {65, QT_TRANSLATE_NOOP("TForm1", "Orbex Delta"), QT_TRANSLATE_NOOP("TForm1", "Orbex Beta"),
     true},
}};

// The model's index in the table; -1 for an unknown type.
constexpr int indexOf(quint32 type) {
    for (std::size_t i = 0; i < Table.size(); ++i)
        if (Table[i].type == type)
            return int(i);
    return -1;
}

// The one way to ask whether a device type is a device this program knows.
constexpr bool isKnown(quint32 type) {
    return indexOf(type) >= 0;
}

constexpr bool hasGenlock(quint32 type) {
    const int index = indexOf(type);
    return index >= 0 && Table[std::size_t(index)].genlock;
}

} // namespace DeviceModels
