// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// Standard error, one line: "orbexctl: text". Control characters in the text
// (from echoed input) are shown escaped, so that every message stays one line.
void printErrorLine(const QString& text);

// A port's open failure in the tool's words: without the window's message tag
// and its promise to connect later (the tool does not wait), one line.
QString openFailureLine(const QString& message);
