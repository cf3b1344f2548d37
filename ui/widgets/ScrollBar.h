// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ControlEvents.h"

#include <QScrollBar>
#include <QTimer>
#include <cstdint>

// What the user did to a scroll bar, as the forms' scroll handlers expect it.
enum TScrollCode : std::uint8_t {
    scLineUp,
    scLineDown,
    scPageUp,
    scPageDown,
    scPosition,
    scTrack,
    scTop,
    scBottom,
    scEndScroll,
};

// ScrollPos holds the new position; the handler may change it.
using TScrollEvent = std::function<void(QObject* Sender, TScrollCode ScrollCode, int& ScrollPos)>;

// A scroll bar that reports every user action as a scroll event with its code:
// an arrow or trough click, or a key press, is its line or page event; dragging
// the thumb gives one track event per move and, at the release, a position
// event; every action ends with an end-of-scroll event (mouse or key release;
// a held key's auto-repeat gives one line event per repeat and one end).
// The position a handler leaves in ScrollPos becomes the bar's position.
// Setting Position from code raises nothing.
class TScrollBar : public QScrollBar {
    Q_OBJECT
public:
    explicit TScrollBar(Qt::Orientation orientation, QWidget* parent = nullptr);

    int Position() const { return value(); }
    void setPosition(int position) { setValue(position); }
    int Min() const { return minimum(); }
    int Max() const { return maximum(); }
    void setMax(int max) { setMaximum(max); }
    int SmallChange() const { return singleStep(); }
    void setSmallChange(int change) { setSingleStep(change); }
    int LargeChange() const { return pageStep(); }
    void setLargeChange(int change) { setPageStep(change); }

    // Free for the form's use (the forms keep their drag flag here).
    int Tag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }

    TScrollEvent OnScroll;

    // A position the user chose in one step (typed in): one end-of-scroll
    // event carrying it, so the handler sends it once.
    void setPositionByUser(int position) { scrollTo(scEndScroll, position); }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void actionTriggered(int action);
    // Raises OnScroll with pos and returns the position the handler left.
    int scroll(TScrollCode code, int pos);
    void scrollTo(TScrollCode code, int pos);
    bool keyCode(int key, TScrollCode& code) const;
    // Raises the end-of-scroll event of a released key now, if it waits.
    void endKeyAction();

    int m_tag = 0;
    bool m_mouseAction = false; // a mouse press raised scroll events
    bool m_thumbDown = false;
    // X's auto-repeat gives a held key a release before each repeated press,
    // and Qt marks it as a repeat only when that press has already arrived:
    // the end-of-scroll event waits a moment for a press that would show the
    // release was a repeat.
    QTimer m_keyEnd;
};
