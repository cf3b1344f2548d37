// SPDX-License-Identifier: GPL-3.0-or-later
#include "ErrorBox.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>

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
    box->setInformativeText(moreErrorsText(errors));
    QObject::connect(box, &QMessageBox::finished, box, [box] {
        pending() = {};
        box->deleteLater();
    });
    errors.box = box;
    box->show(); // modal without a nested event loop: nothing waits for the user
}

} // namespace

void showErrorBox(const QString& message) {
    PendingErrors& errors = pending();
    if (errors.box || errors.queued) {
        ++errors.more;
        errors.last = message;
        if (errors.box)
            errors.box->setInformativeText(moreErrorsText(errors));
        return;
    }
    errors = {};
    errors.first = message;
    errors.queued = true;
    // Shown from the event loop once the failing handler has returned.
    QMetaObject::invokeMethod(qApp, showPending, Qt::QueuedConnection);
}
