// SPDX-License-Identifier: GPL-3.0-or-later
#include "ErrorBox.h"

#include "Errors.h"

#include <QApplication>
#include <QGridLayout>
#include <QMessageBox>
#include <QPointer>
#include <QSpacerItem>

namespace {

// The one error box and the errors collected for it. Errors raised while a
// box waits to be shown or is open join it (a count and the last text) rather
// than open boxes of their own.
struct PendingErrors {
    QPointer<QMessageBox> box;
    bool queued = false;
    QString first;
    int more = 0;
    QString last;
};

// Room the title bar takes besides the title: the window's icon and its
// buttons, in lines of type.
constexpr int TitleBarRoomInLines = 8;

// The error's text, and below it the device's reply that caused it, if any.
QString reportText(const QString& message) {
    const QString reply = ErrorReport::Context::current();
    if (reply.isEmpty())
        return message;
    return message + QChar('\n') +
           QCoreApplication::translate("ErrorBox", "Device reply: %1").arg(reply);
}

// A message box is as narrow as its text allows, and a window manager then
// shortens the title: a spacer across the box's grid keeps room for it.
void keepRoomForTitle(QMessageBox* box) {
    auto* grid = qobject_cast<QGridLayout*>(box->layout());
    if (!grid)
        return;
    const QFontMetrics metrics(QApplication::font("QMdiSubWindowTitleBar"));
    const int width =
        metrics.horizontalAdvance(box->windowTitle()) + TitleBarRoomInLines * metrics.height();
    grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Minimum),
                  grid->rowCount(), 0, 1, grid->columnCount());
}

// Setting the informative text lays the box out anew: the title's room is
// kept again each time.
void setMoreErrors(QMessageBox* box, const QString& text) {
    box->setInformativeText(text);
    keepRoomForTitle(box);
}

PendingErrors& pending() {
    static PendingErrors errors;
    return errors;
}

QString moreErrorsText(const PendingErrors& errors) {
    if (errors.more == 0)
        return {};
    return QCoreApplication::translate("ErrorBox", "%n more error(s) since, the last:", nullptr,
                                       errors.more) +
           QChar('\n') + errors.last;
}

void showPending() {
    PendingErrors& errors = pending();
    errors.queued = false;
    auto* box = new QMessageBox(QMessageBox::Critical, QCoreApplication::applicationName(),
                                errors.first, QMessageBox::Ok, QApplication::activeWindow());
    box->setWindowModality(Qt::ApplicationModal);
    setMoreErrors(box, moreErrorsText(errors));
    QObject::connect(box, &QMessageBox::finished, box, [box] {
        pending() = {};
        box->deleteLater();
    });
    errors.box = box;
    box->show(); // modal without a nested event loop: nothing waits for the user
}

} // namespace

void showErrorBox(const QString& error) {
    const QString message = reportText(error);
    PendingErrors& errors = pending();
    if (errors.box || errors.queued) {
        ++errors.more;
        errors.last = message;
        if (errors.box)
            setMoreErrors(errors.box, moreErrorsText(errors));
        return;
    }
    errors = {};
    errors.first = message;
    errors.queued = true;
    // Shown from the event loop once the failing handler has returned.
    QMetaObject::invokeMethod(qApp, showPending, Qt::QueuedConnection);
}
