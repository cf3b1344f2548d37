// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <functional>

class QSocketNotifier;

// Turns SIGTERM, SIGINT and SIGHUP (its terminal closed) into a call on the
// event loop, so the program can end the orderly way (closing its main
// window) instead of dying mid-work. A service gives SIGHUP a handler of
// its own (reading its configuration again).
// The handler only writes a byte to a pipe; the rest runs on the GUI thread.
class SignalCloser : public QObject {
    Q_OBJECT
public:
    explicit SignalCloser(std::function<void()> onSignal, QObject* parent = nullptr);
    ~SignalCloser() override;

    // SIGHUP calls this instead of closing.
    void onHangUp(std::function<void()> handler) { m_onHangUp = std::move(handler); }

private:
    void readSignal();

    std::function<void()> m_onSignal;
    std::function<void()> m_onHangUp;
    QSocketNotifier* m_notifier = nullptr;
};
