// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

// The single-byte code page of the console's texts: the settings file and the
// bytes on the serial line. Every byte has a character, so decoding never
// fails and encoding a decoded text gives the same bytes back; a character
// the code page lacks is written as "?".
namespace Cp1252 {
QString decode(const QByteArray& bytes);
QByteArray encode(const QString& text);
} // namespace Cp1252
