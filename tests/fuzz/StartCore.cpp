// SPDX-License-Identifier: GPL-3.0-or-later
// The start of a fuzz target whose readers need only the core application.
#include "FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSupport::startApplication<QCoreApplication>();
    return 0;
}
