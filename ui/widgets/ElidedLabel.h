// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLabel>

// A label of fixed width whose text keeps its full value (text()) but is shown
// shortened in the middle when it does not fit; the whole text is then the
// label's tooltip, unless the owner set a tooltip of its own, which always
// shows. A fixed panel never grows or cuts off a text's end.
class ElidedLabel : public QLabel {
    Q_OBJECT
public:
    explicit ElidedLabel(QWidget* parent = nullptr) : QLabel(parent) {}
    explicit ElidedLabel(const QString& text, QWidget* parent = nullptr) : QLabel(text, parent) {}

    // The text as painted: text() itself, or shortened in the middle with "…".
    QString shownText() const;
    bool isElided() const { return shownText() != text(); }

    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_ownToolTip = false; // the tooltip is the whole text, set here
    bool m_settingToolTip = false;
};
