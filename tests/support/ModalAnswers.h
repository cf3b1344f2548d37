// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QApplication>
#include <QDeadlineTimer>
#include <QList>
#include <QPointer>
#include <QTimer>
#include <functional>

// Answers the modal dialogs of type D that open from now on, one answer each,
// in order; dialogs beyond the given answers, and dialogs that an answer left
// open, are rejected, so a test never hangs on one. Create it before the
// action that opens the dialogs.
template <class D> class ModalAnswers {
public:
    using Answer = std::function<void(D*)>;

    explicit ModalAnswers(QList<Answer> answers) : m_answers(std::move(answers)) {
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { poll(); });
        m_timer.start();
    }

    // How many dialogs have opened so far.
    int count() const { return m_count; }

private:
    void poll() {
        auto* dialog = qobject_cast<D*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return;
        if (dialog == m_last) {
            if (m_answered.hasExpired())
                dialog->reject(); // the answer did not close it: end it, let the test fail
            return;
        }
        m_last = dialog;
        m_answered.setRemainingTime(StuckMs);
        if (m_count < m_answers.size())
            m_answers[m_count](dialog);
        else
            dialog->reject();
        ++m_count;
    }

    static constexpr int StuckMs = 3000;
    QList<Answer> m_answers;
    QDeadlineTimer m_answered;
    QTimer m_timer;
    QPointer<D> m_last;
    int m_count = 0;
};
