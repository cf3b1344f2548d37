#include "ErrorBox.h"

#include <QApplication>
#include <QMessageBox>

void showErrorBox(const QString& message) {
    // A timer may fail again while the box is open; one box at a time, the
    // rest go to the log rather than piling up boxes.
    static bool showing = false;
    if (showing) {
        qWarning("%s", qPrintable(message));
        return;
    }
    showing = true;
    QMessageBox::critical(QApplication::activeWindow(), QCoreApplication::applicationName(),
                          message);
    showing = false;
}
