// SPDX-License-Identifier: GPL-3.0-or-later
#include "FittedText.h"

#include <QHelpEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <QToolTip>

FittedLabel::FittedLabel(QWidget* parent, Qt::TextElideMode mode) : QLabel(parent), m_mode(mode) {
    // Plain text, so the text measured and shortened is exactly the text painted, never read as
    // markup.
    setTextFormat(Qt::PlainText);
}

TextFit::Fitted FittedLabel::shown() const {
    return TextFit::fit(font(), text(), TextFit::textWidth(this), m_mode);
}

void FittedLabel::paintEvent(QPaintEvent*) {
    const TextFit::Fitted fitted = shown();
    QPainter painter(this);
    // The type chosen by TextFit::fit may be smaller than the label's own font.
    painter.setFont(fitted.font);
    // visualAlignment mirrors left and right alignment for right-to-left layouts.
    style()->drawItemText(&painter, contentsRect(),
                          QStyle::visualAlignment(layoutDirection(), alignment()), palette(),
                          isEnabled(), fitted.text, foregroundRole());
}

bool FittedLabel::event(QEvent* event) {
    // Only while the owner has set no tooltip: the whole text is shown when elided, any shown
    // tooltip is hidden otherwise, and true keeps QLabel from handling the event.
    if (event->type() == QEvent::ToolTip && toolTip().isEmpty()) {
        const auto* help = static_cast<QHelpEvent*>(event);
        if (shown().elided)
            QToolTip::showText(help->globalPos(), text(), this);
        else
            QToolTip::hideText();
        return true;
    }
    return QLabel::event(event);
}

TextFit::Fitted FittedButton::shown() const {
    // A button always elides at its end, whatever mode a label would use.
    return TextFit::fit(font(), text(), TextFit::textWidth(this), Qt::ElideRight);
}

void FittedButton::paintEvent(QPaintEvent*) {
    const TextFit::Fitted fitted = shown();
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    // Text and font metrics in the option are replaced, so the style lays out the caption in the
    // fitted type.
    option.text = fitted.text;
    option.fontMetrics = QFontMetrics(fitted.font);
    painter.setFont(fitted.font);
    painter.drawControl(QStyle::CE_PushButton, option);
}
