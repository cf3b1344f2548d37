// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The commands and debug values that a restore never sends go out from set
// and send only with --force. Without it, throws UsageError saying what the
// setting at `index` does to the device; other settings pass.
void requireForce(int index);
