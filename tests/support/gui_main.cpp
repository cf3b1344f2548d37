// SPDX-License-Identifier: GPL-3.0-or-later
#include <QApplication>
#include <gtest/gtest.h>

namespace {
QtMessageHandler previousHandler = nullptr;

// The offscreen platform warns about a feature it lacks; everything else is
// passed on.
void filterMessages(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (message.contains(QLatin1String("This plugin does not support propagateSizeHints()")))
        return;
    if (previousHandler)
        previousHandler(type, context, message);
}
} // namespace

// Test entry for widget tests: real widgets, usually on the offscreen platform.
int main(int argc, char** argv) {
    previousHandler = qInstallMessageHandler(filterMessages);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("ORBEX remote control"));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
