// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAbstractNativeEventFilter>
#include <QObject>
#include <functional>
#include <memory>

// A desktop-wide hot key. While Active, the shortcut is grabbed on the X11
// root window, so it reaches OnKeyDown whichever program has the focus.
// Without X11 (offscreen, Wayland) it falls back to the key presses that
// reach this program's own windows.
//
// HotKey is a shortcut code: a key code in the low byte (Windows virtual-key
// numbering, e.g. 45 for Insert) plus 8192 for Shift, 16384 for Ctrl and
// 32768 for Alt. 16429 is Ctrl+Insert.
class GlobalHotKey : public QObject, public QAbstractNativeEventFilter {
    Q_OBJECT
public:
    using TKeyEvent = std::function<void(QObject* Sender, int Key, Qt::KeyboardModifiers Shift)>;

    explicit GlobalHotKey(QObject* owner = nullptr);
    ~GlobalHotKey() override;

    int HotKey() const { return m_hotKey; }
    // Changing the shortcut while active re-registers it.
    void setHotKey(int shortcut);
    bool Active() const { return m_active; }
    void setActive(bool active);

    // True while the shortcut is grabbed desktop-wide (X11 only).
    bool isGrabbedGlobally() const { return m_grabbed; }

    TKeyEvent OnKeyDown;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void registerKey();
    void unregisterKey();
    void fire();

    int m_hotKey = 0;
    bool m_active = false;
    bool m_grabbed = false;
    bool m_filtering = false;
    struct X11Grab;
    std::unique_ptr<X11Grab> m_x11; // while grabbed on X11
};
