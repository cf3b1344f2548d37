// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// The console's view of a reply line: the line, its value in hexadecimal and
// in bits, three blanks apart (HP128   0080h   0000.0000.1000.0000b).
namespace LineView {

// The dotted bit text of a capital hexadecimal text: "0080" gives
// "0000.0000.1000.0000b". Characters that are no hexadecimal digit add no
// bits, only their dot.
QString dottedBits(const QString& hex);

// The line with its value views. A line without digits, or whose value lies
// beyond the signed 32-bit range, has no such views and stands alone.
QString withValueViews(const QString& line);

} // namespace LineView
