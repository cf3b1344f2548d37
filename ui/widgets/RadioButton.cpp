// SPDX-License-Identifier: GPL-3.0-or-later
#include "RadioButton.h"

#include "CheckedTabFocus.h"

TLMDRadioButton::TLMDRadioButton(const QString& caption, QWidget* parent)
    : QRadioButton(caption, parent) {
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (OnClick) {
            // The handler is copied first, so replacing OnClick from inside it does not destroy
            // the function being run.
            const TNotifyEvent handler = OnClick;
            handler(this);
        }
    });
    // The Tab stop is kept on the checked button among this button's exclusive siblings.
    CheckedTabFocus::install(this);
}
