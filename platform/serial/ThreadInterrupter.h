// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <pthread.h>

namespace serial {

// Ends a blocking system call in another thread with EINTR. Some waits
// (TIOCMIWAIT) have no descriptor to poll and can only be left by a signal:
// this sends one whose handler does nothing and is installed without
// SA_RESTART. The caller must retry until the thread has seen its stop flag,
// as the signal may land just before the thread enters the call.
// Installs the do-nothing handler; call it before starting a thread that
// will be interrupted (the signal's default action ends the process).
void prepareInterrupts();
void interruptThread(pthread_t thread);

} // namespace serial
