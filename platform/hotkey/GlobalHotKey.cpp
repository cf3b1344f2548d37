// SPDX-License-Identifier: GPL-3.0-or-later
#include "GlobalHotKey.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <array>
#include <cstdlib>
#include <vector>
#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

namespace {
// Modifier bits of a shortcut code, above its key byte; qtModifiers and x11Modifiers translate
// them.
constexpr int ShiftFlag = 8192;
constexpr int CtrlFlag = 16384;
constexpr int AltFlag = 32768;

struct KeyName {
    int code;    // virtual-key number in the shortcut's low byte
    int qtKey;   // the same key for Qt's key events
    quint32 sym; // and its X11 keysym
};

// The keys a shortcut code may name.
std::vector<KeyName> keyNames() {
    // Digits use the same number as code and keysym; letter keysyms count from 0x61 while their
    // codes count from 0x41; F1 to F12 count up from 0x70. Example: code 0x41 pairs with Qt::Key_A
    // and keysym 0x61.
    std::vector<KeyName> keys = {
        {0x21, Qt::Key_PageUp, 0xff55}, {0x22, Qt::Key_PageDown, 0xff56},
        {0x23, Qt::Key_End, 0xff57},    {0x24, Qt::Key_Home, 0xff50},
        {0x2D, Qt::Key_Insert, 0xff63}, {0x2E, Qt::Key_Delete, 0xffff},
    };
    for (int i = 0; i < 10; ++i)
        keys.push_back({0x30 + i, Qt::Key_0 + i, quint32(0x30 + i)});
    for (int i = 0; i < 26; ++i)
        keys.push_back({0x41 + i, Qt::Key_A + i, quint32(0x61 + i)});
    for (int i = 0; i < 12; ++i)
        keys.push_back({0x70 + i, Qt::Key_F1 + i, quint32(0xffbe + i)});
    return keys;
}

const KeyName* findKey(int shortcut) {
    // Built once, on the first lookup.
    static const std::vector<KeyName> keys = keyNames();
    for (const KeyName& k : keys)
        if (k.code == (shortcut & 0xff))
            return &k;
    return nullptr;
}

Qt::KeyboardModifiers qtModifiers(int shortcut) {
    Qt::KeyboardModifiers mods;
    if (shortcut & ShiftFlag)
        mods |= Qt::ShiftModifier;
    if (shortcut & CtrlFlag)
        mods |= Qt::ControlModifier;
    if (shortcut & AltFlag)
        mods |= Qt::AltModifier;
    return mods;
}

quint16 x11Modifiers(int shortcut) {
    quint16 mods = 0;
    if (shortcut & ShiftFlag)
        mods |= XCB_MOD_MASK_SHIFT;
    if (shortcut & CtrlFlag)
        mods |= XCB_MOD_MASK_CONTROL;
    // Alt is taken as modifier 1 of the X server's eight.
    if (shortcut & AltFlag)
        mods |= XCB_MOD_MASK_1;
    return mods;
}
} // namespace

// The passive grabs held on the root window.
struct GlobalHotKey::X11Grab {
    xcb_connection_t* connection = nullptr;
    xcb_window_t root = 0;
    // keycodes holds every keycode that produces the shortcut's keysym; modifiers is the
    // shortcut's X mask; numLock is the bit found by numLockMask.
    std::vector<xcb_keycode_t> keycodes;
    quint16 modifiers = 0;
    quint16 numLock = 0;

    // The modifier bit that NumLock sets, 0 when the keyboard has none.
    quint16 numLockMask(xcb_key_symbols_t* syms) const {
        xcb_keycode_t* numCodes = xcb_key_symbols_get_keycode(syms, 0xff7f);
        if (!numCodes)
            return 0;
        quint16 mask = 0;
        auto* reply = xcb_get_modifier_mapping_reply(connection,
                                                     xcb_get_modifier_mapping(connection), nullptr);
        if (reply) {
            const xcb_keycode_t* map = xcb_get_modifier_mapping_keycodes(reply);
            const int perMod = reply->keycodes_per_modifier;
            // The map holds 8 rows of keycodes_per_modifier keycodes; the first row holding any of
            // the keysym's keycodes gives the bit. For example, a match in row 4 gives 16, and the
            // outer loop then stops.
            for (int mod = 0; mod < 8 && !mask; ++mod)
                for (int i = 0; i < perMod; ++i)
                    for (const xcb_keycode_t* c = numCodes; *c != XCB_NO_SYMBOL; ++c)
                        if (map[mod * perMod + i] == *c)
                            mask = quint16(1 << mod);
            std::free(reply);
        }
        std::free(numCodes);
        return mask;
    }

    std::array<quint16, 4> variants() const {
        // An X grab needs the exact modifier state, so the key is grabbed four times: plain, with
        // Lock, with the NumLock bit, and with both.
        return {modifiers, quint16(modifiers | XCB_MOD_MASK_LOCK), quint16(modifiers | numLock),
                quint16(modifiers | XCB_MOD_MASK_LOCK | numLock)};
    }

    // Grabs every variant; false (and nothing held) when any grab is refused.
    bool grab(quint32 sym, quint16 mods) {
        xcb_key_symbols_t* syms = xcb_key_symbols_alloc(connection);
        if (!syms)
            return false;
        keycodes.clear();
        if (xcb_keycode_t* codes = xcb_key_symbols_get_keycode(syms, sym)) {
            for (const xcb_keycode_t* c = codes; *c != XCB_NO_SYMBOL; ++c)
                keycodes.push_back(*c);
            std::free(codes);
        }
        numLock = numLockMask(syms);
        xcb_key_symbols_free(syms);
        modifiers = mods;
        // No keycode for the keysym means failure, since nothing could be grabbed.
        bool ok = !keycodes.empty();
        for (xcb_keycode_t code : keycodes)
            for (quint16 m : variants()) {
                xcb_void_cookie_t cookie = xcb_grab_key_checked(
                    connection, 1, root, m, code, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
                // Each check waits for the server's reply, so a refused grab is known before
                // grab() returns.
                if (xcb_generic_error_t* error = xcb_request_check(connection, cookie)) {
                    ok = false; // BadAccess: another program holds this key
                    std::free(error);
                }
            }
        if (!ok)
            ungrab();
        return ok;
    }

    void ungrab() {
        // Releases the same keycode and variant pairs that grab() took, using the modifiers and
        // NumLock bit it stored.
        for (xcb_keycode_t code : keycodes)
            for (quint16 m : variants())
                xcb_ungrab_key(connection, code, root, m);
        xcb_flush(connection);
        keycodes.clear();
    }

    bool matches(const xcb_key_press_event_t* event) const {
        // Lock, the NumLock bit and everything above the low 8 bits (the mouse-button bits) are
        // dropped before the exact comparison, so Ctrl+Insert with CapsLock on still matches.
        const quint16 state = event->state & ~(XCB_MOD_MASK_LOCK | numLock) & 0xff;
        for (xcb_keycode_t code : keycodes)
            if (event->detail == code && state == modifiers)
                return true;
        return false;
    }
};

GlobalHotKey::GlobalHotKey(QObject* owner) : QObject(owner) {}

GlobalHotKey::~GlobalHotKey() {
    unregisterKey();
}

void GlobalHotKey::setHotKey(int shortcut) {
    if (shortcut == m_hotKey)
        return;
    // The old grab or filter belongs to the old code, so it is released before m_hotKey changes.
    if (m_active)
        unregisterKey();
    m_hotKey = shortcut;
    if (m_active)
        registerKey();
}

void GlobalHotKey::setActive(bool active) {
    if (active == m_active)
        return;
    m_active = active;
    if (active)
        registerKey();
    else
        unregisterKey();
}

void GlobalHotKey::registerKey() {
    const KeyName* key = findKey(m_hotKey);
    // A code whose low byte is not in the table registers nothing: the key stays active but
    // neither grabbed nor filtered.
    if (!key)
        return;
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (x11 && x11->connection()) {
        m_x11 = std::make_unique<X11Grab>();
        m_x11->connection = x11->connection();
        // The grab is taken on the first screen's root window.
        m_x11->root = xcb_setup_roots_iterator(xcb_get_setup(m_x11->connection)).data->root;
        m_grabbed = m_x11->grab(key->sym, x11Modifiers(m_hotKey));
        if (m_grabbed) {
            QCoreApplication::instance()->installNativeEventFilter(this);
            return;
        }
        // A refused grab drops the X11 state and falls through to the in-program filter.
        m_x11.reset();
    }
    // No desktop-wide grab to be had: take the key within our own windows.
    QCoreApplication::instance()->installEventFilter(this);
    m_filtering = true;
}

void GlobalHotKey::unregisterKey() {
    if (m_grabbed) {
        QCoreApplication::instance()->removeNativeEventFilter(this);
        m_x11->ungrab();
        m_grabbed = false;
    }
    // Reset even when nothing was grabbed, because a refused grab may leave m_x11 set.
    m_x11.reset();
    if (m_filtering) {
        QCoreApplication::instance()->removeEventFilter(this);
        m_filtering = false;
    }
}

void GlobalHotKey::fire() {
    if (OnKeyDown)
        OnKeyDown(this, m_hotKey & 0xff, qtModifiers(m_hotKey));
}

bool GlobalHotKey::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    // Qt's XCB platform labels its native events with this type name.
    if (!m_grabbed || eventType != "xcb_generic_event_t")
        return false;
    auto* event = static_cast<xcb_generic_event_t*>(message);
    // The high bit marks events sent by another client; masking it lets those key presses count
    // too.
    if ((event->response_type & ~0x80) != XCB_KEY_PRESS)
        return false;
    if (!m_x11->matches(reinterpret_cast<xcb_key_press_event_t*>(event)))
        return false;
    fire();
    // Returning true consumes the press, so the focused widget never sees it.
    return true;
}

bool GlobalHotKey::eventFilter(QObject* watched, QEvent* event) {
    // A key event is offered to each widget on its way to the window; take it
    // once, where it enters (the window itself).
    if (event->type() == QEvent::KeyPress && watched->isWindowType()) {
        const KeyName* key = findKey(m_hotKey);
        auto* keyEvent = static_cast<QKeyEvent*>(event);
        // The keypad bit is ignored; any other extra modifier makes the exact comparison fail.
        const auto mods = keyEvent->modifiers() & ~Qt::KeypadModifier;
        if (key && keyEvent->key() == key->qtKey && mods == qtModifiers(m_hotKey)) {
            fire();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}
