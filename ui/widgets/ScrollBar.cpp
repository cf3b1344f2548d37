// SPDX-License-Identifier: GPL-3.0-or-later
#include "ScrollBar.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

namespace {
constexpr int FocusFrameWidth = 2;
// An auto-repeated press follows its release at once; the wait leaves room
// for a busy machine.
constexpr int KeyRepeatWaitMs = 100;
} // namespace

TScrollBar::TScrollBar(Qt::Orientation orientation, QWidget* parent)
    : QScrollBar(orientation, parent) {
    // The bar takes the keyboard like any other control, and offers no menu
    // of its own: every change of position must come through OnScroll.
    // (A form may offer its own actions in the bar's menu.)
    setFocusPolicy(Qt::StrongFocus);
    setContextMenuPolicy(Qt::NoContextMenu);
    connect(this, &QAbstractSlider::actionTriggered, this, &TScrollBar::actionTriggered);
    connect(this, &QAbstractSlider::sliderPressed, this, [this] {
        m_thumbDown = true;
        m_mouseAction = true;
    });
    m_keyEnd.setSingleShot(true);
    m_keyEnd.setInterval(KeyRepeatWaitMs);
    connect(&m_keyEnd, &QTimer::timeout, this, [this] { scrollTo(scEndScroll, value()); });
}

void TScrollBar::endKeyAction() {
    if (!m_keyEnd.isActive())
        return;
    m_keyEnd.stop();
    scrollTo(scEndScroll, value());
}

int TScrollBar::scroll(TScrollCode code, int pos) {
    if (OnScroll) {
        const TScrollEvent handler = OnScroll; // the handler may replace it
        handler(this, code, pos);
    }
    return qBound(minimum(), pos, maximum());
}

void TScrollBar::scrollTo(TScrollCode code, int pos) {
    setValue(scroll(code, qBound(minimum(), pos, maximum())));
}

// Mouse actions: Qt has already moved the slider position and sets the value
// from it once this returns.
void TScrollBar::actionTriggered(int action) {
    TScrollCode code;
    switch (action) {
    case SliderSingleStepAdd:
        code = scLineDown;
        break;
    case SliderSingleStepSub:
        code = scLineUp;
        break;
    case SliderPageStepAdd:
        code = scPageDown;
        break;
    case SliderPageStepSub:
        code = scPageUp;
        break;
    case SliderToMinimum:
        code = scTop;
        break;
    case SliderToMaximum:
        code = scBottom;
        break;
    case SliderMove:
        code = isSliderDown() ? scTrack : scPosition;
        break;
    default:
        return;
    }
    m_mouseAction = true;
    const int pos = sliderPosition();
    const int result = scroll(code, pos);
    if (result != pos)
        setSliderPosition(result);
}

void TScrollBar::mousePressEvent(QMouseEvent* event) {
    // Only the left button acts: a middle click would jump the thumb.
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    endKeyAction();
    m_mouseAction = false;
    m_thumbDown = false;
    QScrollBar::mousePressEvent(event);
}

void TScrollBar::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    QScrollBar::mouseReleaseEvent(event);
    if (event->buttons() != Qt::NoButton || !m_mouseAction)
        return;
    m_mouseAction = false;
    if (m_thumbDown) {
        m_thumbDown = false;
        scrollTo(scPosition, value());
    }
    scrollTo(scEndScroll, value());
}

bool TScrollBar::keyCode(int key, TScrollCode& code) const {
    switch (key) {
    case Qt::Key_Up:
    case Qt::Key_Left:
        code = scLineUp;
        return true;
    case Qt::Key_Down:
    case Qt::Key_Right:
        code = scLineDown;
        return true;
    case Qt::Key_PageUp:
        code = scPageUp;
        return true;
    case Qt::Key_PageDown:
        code = scPageDown;
        return true;
    case Qt::Key_Home:
        code = scTop;
        return true;
    case Qt::Key_End:
        code = scBottom;
        return true;
    default:
        return false;
    }
}

void TScrollBar::keyPressEvent(QKeyEvent* event) {
    TScrollCode code;
    if (!keyCode(event->key(), code)) {
        QScrollBar::keyPressEvent(event);
        return;
    }
    m_keyEnd.stop(); // the key is held, or pressed again: its release ends it
    const qint64 pos = value();
    qint64 target = pos;
    switch (code) {
    case scLineUp:
        target = pos - singleStep();
        break;
    case scLineDown:
        target = pos + singleStep();
        break;
    case scPageUp:
        target = pos - pageStep();
        break;
    case scPageDown:
        target = pos + pageStep();
        break;
    case scTop:
        target = minimum();
        break;
    default:
        target = maximum();
        break;
    }
    scrollTo(code, static_cast<int>(qBound(qint64(minimum()), target, qint64(maximum()))));
    event->accept();
}

void TScrollBar::keyReleaseEvent(QKeyEvent* event) {
    TScrollCode code;
    if (!keyCode(event->key(), code)) {
        QScrollBar::keyReleaseEvent(event);
        return;
    }
    if (!event->isAutoRepeat())
        m_keyEnd.start();
    event->accept();
}

// The wheel does not move the bar: a move would bypass OnScroll.
void TScrollBar::wheelEvent(QWheelEvent* event) {
    event->ignore();
}

// Most styles draw no focus on a scroll bar: the bar draws its own frame, in
// the highlight colour, so the keyboard user sees which bar the keys move.
void TScrollBar::paintEvent(QPaintEvent* event) {
    QScrollBar::paintEvent(event);
    if (!hasFocus())
        return;
    QPainter p(this);
    const QColor colour = palette().color(QPalette::Highlight);
    const int w = FocusFrameWidth;
    p.fillRect(0, 0, width(), w, colour);
    p.fillRect(0, height() - w, width(), w, colour);
    p.fillRect(0, 0, w, height(), colour);
    p.fillRect(width() - w, 0, w, height(), colour);
}

void TScrollBar::focusInEvent(QFocusEvent* event) {
    QScrollBar::focusInEvent(event);
    update();
}

void TScrollBar::focusOutEvent(QFocusEvent* event) {
    endKeyAction();
    QScrollBar::focusOutEvent(event);
    update();
}
