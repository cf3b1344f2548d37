// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "RewrittenFile.h"

#include <QString>
#include <QStringList>
#include <optional>

// The console's settings file: plain name=value lines in the single-byte code
// page, no sections, lines ended by CR LF.
namespace DebugSettings {

// The file's lines (ended by CR LF, CR or LF); nothing if it cannot be read
// whole or is not a regular file (the file holds 52 short lines): such a
// file is left as it is, see RewrittenFile.
std::optional<QStringList> read(RewrittenFile& file);

// The value of the first line whose text before its first "=" equals the
// name, ignoring letter case; empty when no line carries the name.
QString value(const QStringList& lines, const QString& name);

// Replaces the file as a whole: a failed write leaves the old file as it was.
bool write(const RewrittenFile& file, const QStringList& lines);

} // namespace DebugSettings
