// SPDX-License-Identifier: GPL-3.0-or-later
// The start of a fuzz target that builds widgets: on the offscreen platform
// unless QT_QPA_PLATFORM says otherwise.
#include "FuzzSupport.h"

#include <QApplication>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    FuzzSupport::startApplication<QApplication>();
    return 0;
}
