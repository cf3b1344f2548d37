// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

class TConversion_V2;

// What a person reads about each setting the main window shows: its caption,
// its choice texts and the text of its value label, exactly as the window
// shows them (in the window's translation context, TForm1), and whether a
// change of it changes what goes on air. The window builds its controls from
// here; the device-settings difference table and orbexctl's messages read
// the same texts.
namespace SettingTexts {

// The caption as the window shows it ("Output Standard", "Anti-Flicker Level :");
// empty for a parameter the window shows none of.
QString caption(int index);
// The choices in the order of their values, as the window shows them
// ("NTSC      (59,94 Hz)", ...); empty for a setting shown as a number.
QStringList choices(int index);
// One choice's text; the number itself where the setting has no such choice.
QString choice(int index, int value);
// The value label's text, as the window shows it: "12", "-0.0us", "179°",
// "100%", or the choice's text. The levels go through `converter`, which is
// reconfigured before each use; the second form brings its own.
QString valueText(int index, int value, TConversion_V2& converter);
QString valueText(int index, int value);
// Whether a change of the setting changes what goes on air (output standard,
// rate, signal, test pattern, freeze, stand-by, factory values, picture
// preset, recall of the framing).
bool onAir(int index);

// For a line of text: the caption without a trailing " :", runs of blanks
// collapsed ("Anti-Flicker Level"), or the property name where the window
// shows no caption.
QString name(int index);
// A device value for a line of text: the window's text with runs of blanks
// collapsed ("PAL (50 Hz)"), or "out of range (3000000002)" beyond the
// setting's maximum.
QString readable(int index, quint32 value);
// "H. Pos: 0 → 12".
QString changeLine(int index, quint32 from, quint32 to);

// The fixed-formula texts behind the window's converters of the same meaning.
QString offsetText(int v);          // v − 128
QString zoomSizeText(int v);        // 100 % to 500 %
QString phaseText(int v);           // −1.6 µs to 1.6 µs
QString subcarrierPhaseText(int v); // 0° to 360°

} // namespace SettingTexts
