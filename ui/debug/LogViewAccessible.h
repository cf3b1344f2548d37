// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class LogView;

// What a screen reader finds in the console's log: read-only text over the
// lines in view, with the caret on the current line and the selection, so the
// line under the caret is read and a new line is spoken as the log follows.
namespace LogViewAccessible {

// Makes the log's interface known to Qt's accessibility; once is enough.
void install();

// New lines from `first` on came in while the log follows.
void linesAdded(LogView* view, int first);
// The caret moved by the user's hand (a key, a click).
void caretMoved(LogView* view);

} // namespace LogViewAccessible
