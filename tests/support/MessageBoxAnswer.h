// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QStringList>
#include <QTest>
#include <QTimer>
#include <functional>

// What the answered message box showed.
struct ShownBox {
    bool shown = false;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QString title;
    QString text;
    QStringList buttonTexts;
};

// Waits for the next modal message box and answers it, so a test never
// hangs on a box: give it before the action that opens the box.
class MessageBoxAnswer {
public:
    using Answer = std::function<void(QMessageBox*)>;

    explicit MessageBoxAnswer(Answer answer) : m_answer(std::move(answer)) {
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { poll(); });
        m_timer.start();
    }

    const ShownBox& seen() const { return m_seen; }

    // Answers: a mouse click on the button with this text.
    static Answer click(const QString& buttonText) {
        return [buttonText](QMessageBox* box) {
            for (QAbstractButton* button : box->buttons())
                if (button->text() == buttonText) {
                    QTest::mouseClick(button, Qt::LeftButton);
                    return;
                }
            box->close(); // no such button: do not hang
        };
    }
    static Answer closeBox() {
        return [](QMessageBox* box) { box->close(); };
    }
    static Answer escapeKey() {
        return [](QMessageBox* box) { QTest::keyClick(box, Qt::Key_Escape); };
    }

private:
    void poll() {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        m_timer.stop();
        m_seen.shown = true;
        m_seen.icon = box->icon();
        m_seen.title = box->windowTitle();
        m_seen.text = box->text();
        for (QAbstractButton* button : box->buttons())
            m_seen.buttonTexts << button->text();
        m_seen.buttonTexts.sort();
        m_answer(box);
    }

    Answer m_answer;
    QTimer m_timer;
    ShownBox m_seen;
};
