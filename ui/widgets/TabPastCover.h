// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QPointer>

class QWidget;

// While a panel is shown over part of its window, Tab and Shift+Tab pass
// over the controls it covers (wholly or in part): they can be neither seen
// nor clicked. The panel's own controls stay in the chain.
class TabPastCover : public QObject {
public:
    // The helper becomes a child of the panel.
    static void install(QWidget* cover);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit TabPastCover(QWidget* cover);
    bool covered(const QWidget* control) const;
    bool takesTab(const QWidget* control) const;
    void step(QWidget* from, bool forward);

    QPointer<QWidget> m_cover;
};
