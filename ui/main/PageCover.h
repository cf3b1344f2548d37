// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPointer>
#include <QWidget>

// A plain patch laid over one control of a page. While it is shown the control
// can be neither seen nor reached: it is disabled, so neither a click, the
// focus chain nor a radio group's arrow keys can pick it. The patch follows
// the control's place and paints what the page shows where nothing lies.
class PageCover : public QWidget {
    Q_OBJECT
public:
    explicit PageCover(QWidget* parent = nullptr);

    void setCovered(QWidget* control);
    QWidget* covered() const { return m_covered; }

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void followCovered();
    void applyCover();

    QPointer<QWidget> m_covered;
};
