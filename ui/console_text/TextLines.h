// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

// The lines of a text file, as the console reads its settings and scripts.
namespace TextLines {

// A line ends at CR LF, CR or LF. A final line end adds no empty line.
QStringList split(const QString& text);

} // namespace TextLines
