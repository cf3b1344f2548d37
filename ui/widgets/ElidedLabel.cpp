// SPDX-License-Identifier: GPL-3.0-or-later
#include "ElidedLabel.h"

#include <QEvent>
#include <QPainter>
#include <QStyle>

// Elided to the contents width; a text that fits comes back unchanged, which is what isElided()
// compares.
QString ElidedLabel::shownText() const {
    return fontMetrics().elidedText(text(), Qt::ElideMiddle, contentsRect().width());
}

// Any width will do: the text shortens instead of widening the label.
QSize ElidedLabel::minimumSizeHint() const {
    return {0, QLabel::minimumSizeHint().height()};
}

bool ElidedLabel::event(QEvent* event) {
    // m_settingToolTip tells this class's own setToolTip apart from the owner's, whose tooltip is
    // then left alone.
    if (event->type() == QEvent::ToolTipChange && !m_settingToolTip)
        m_ownToolTip = false; // the owner's
    if (event->type() == QEvent::ToolTip && (m_ownToolTip || toolTip().isEmpty())) {
        m_settingToolTip = true;
        // Refreshed at each tooltip request: the whole text while elided, or empty, so that no
        // tooltip shows.
        setToolTip(isElided() ? text() : QString());
        m_settingToolTip = false;
        m_ownToolTip = true;
    }
    return QLabel::event(event);
}

void ElidedLabel::paintEvent(QPaintEvent* event) {
    // Empty or rich text is left to QLabel and drawn unelided.
    if (text().isEmpty() || textFormat() == Qt::RichText) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    drawFrame(&painter);
    style()->drawItemText(&painter, contentsRect(), int(alignment()), palette(), isEnabled(),
                          shownText(), foregroundRole());
}
